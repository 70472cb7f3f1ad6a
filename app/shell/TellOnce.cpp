/*
 * Prints each topic's message to standard error only the first time that topic is given in a run,
 * remembering topics in a function-local set.
 */
#include "app/shell/TellOnce.h"

#include <QSet>

#include <cstdio>

namespace quelma {

bool TellOnce(const char* Topic, const QString& Text) {
  static QSet<QByteArray> Told; // GUI thread only
  const QByteArray Key(Topic);
  if (Told.contains(Key))
    return false;
  Told.insert(Key);
  std::fprintf(stderr, "quelma: %s\n", Text.toLocal8Bit().constData());
  std::fflush(stderr);
  return true;
}

} // namespace quelma

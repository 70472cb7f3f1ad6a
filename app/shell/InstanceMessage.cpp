/*
 * Turns remote commands and hand-over paths into length-framed messages and reads them back.
 * Framed puts a 4-byte big-endian length before each body: a command body is a NUL byte and a name
 * from CommandNames, a hand-over body is the UTF-8 path. THandOverDecoder gathers bytes over
 * repeated Feed calls until one frame is whole, then keeps its final state.
 */
#include "app/shell/InstanceMessage.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cstdint>

namespace quelma {

namespace {

struct TCommandName {
  TRemoteCommand Command;
  const char* Name;
};
constexpr TCommandName CommandNames[] = {
    {TRemoteCommand::ToggleDrawing, "toggle-drawing"},
    {TRemoteCommand::ToggleVisible, "toggle-visible"},
    {TRemoteCommand::ToggleSettings, "toggle-settings"},
    {TRemoteCommand::ShowSettings, "show-settings"},
    {TRemoteCommand::StartOver, "start-over"},
    {TRemoteCommand::Exit, "exit"},
};

// Each char() keeps the low 8 bits of the shifted length, so a 5-byte body gets the prefix 00 00
// 00 05.
QByteArray Framed(const QByteArray& Body) {
  const auto N = uint32_t(Body.size());
  QByteArray M;
  M.reserve(4 + Body.size());
  M.append(char(N >> 24)).append(char(N >> 16)).append(char(N >> 8)).append(char(N));
  M.append(Body);
  return M;
}

} // namespace

// Linear search of the table; a value not in it gives "".
const char* RemoteCommandName(TRemoteCommand Command) {
  for (const TCommandName& C : CommandNames)
    if (C.Command == Command)
      return C.Name;
  return "";
}

std::optional<TRemoteCommand> RemoteCommandNamed(std::string_view Name) {
  for (const TCommandName& C : CommandNames)
    if (Name == C.Name)
      return C.Command;
  return std::nullopt;
}

QString HandOverPath(const QStringList& Arguments) {
  if (Arguments.isEmpty())
    return {};
  const QString& First = Arguments.front();
  const qsizetype Dot = First.lastIndexOf(QLatin1Char('.'));
  if (Dot < 0 || First.mid(Dot).compare(QLatin1String(".quelma"), Qt::CaseInsensitive) != 0)
    return {};
  // The running instance has another working folder.
  return QFileInfo(First).absoluteFilePath();
}

QByteArray EncodeHandOver(const QString& Path) {
  QByteArray Utf8 = Path.toUtf8();
  // The empty body that results reads on the other side as a request to only come forward.
  if (Utf8.size() > HandOverMaxBytes)
    Utf8.clear(); // a path that long cannot be meant
  return Framed(Utf8);
}

QByteArray EncodeRemoteCommand(TRemoteCommand Command) {
  return Framed(QByteArray(1, '\0') + RemoteCommandName(Command));
}

// Clears every partial result, so a failed decoder reports no path or command; Feed treats any
// state but NeedMore as final.
THandOverDecoder::TState THandOverDecoder::Fail(TState State) {
  FState = State;
  FBuffer.clear();
  FPath.clear();
  FCommand.reset();
  return FState;
}

THandOverDecoder::TState THandOverDecoder::Feed(const QByteArray& Bytes) {
  if (FState != NeedMore)
    return Bytes.isEmpty() ? FState : Fail(Malformed);
  FBuffer.append(Bytes);
  if (FBuffer.size() < 4)
    return FState;
  const auto* P = reinterpret_cast<const unsigned char*>(FBuffer.constData());
  const uint32_t N =
      uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | uint32_t(P[3]);
  // Checked as soon as the header arrives, so a huge declared length is refused before its body is
  // buffered.
  if (N > uint32_t(HandOverMaxBytes))
    return Fail(Malformed);
  if (FBuffer.size() < qsizetype(4 + N))
    return FState;
  // Bytes beyond the frame, even in the same piece, make the whole message malformed.
  if (FBuffer.size() > qsizetype(4 + N))
    return Fail(Malformed);
  QByteArray Text = FBuffer.mid(4);
  if (Text.startsWith('\0')) {
    // A command: its exact name, nothing before or after it.
    const QByteArray Name = Text.mid(1);
    FCommand = RemoteCommandNamed(std::string_view(Name.constData(), size_t(Name.size())));
    FBuffer.clear();
    // The match is exact, so "\0toggle" or a name with trailing bytes is Refused.
    if (!FCommand)
      return Fail(Refused);
    FState = Complete;
    return FState;
  }
  // The text ends at its first NUL byte, as a C string would.
  const qsizetype Nul = Text.indexOf('\0');
  if (Nul >= 0)
    Text.truncate(Nul);
  QStringDecoder Decode(QStringDecoder::Utf8);
  FPath = Decode.decode(Text);
  // hasError reports bytes that are not valid UTF-8; the partly decoded path is then dropped.
  FState = Decode.hasError() ? Malformed : Complete;
  if (FState == Malformed)
    FPath.clear();
  FBuffer.clear();
  return FState;
}

} // namespace quelma

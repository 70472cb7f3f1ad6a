/*
 * Connects the desktop-icons fire feature to Qt and to the settings window. CurrentDesktopPlace
 * reads the primary screen's work area and each monitor's geometry from Qt, then hands them to
 * DesktopPlaceFromEnvironment. ReadCurrentDesktopIcons passes that place to ReadDesktopIcons
 * together with the default icon sources. TDesktopIconsHost answers the feature's calls in four
 * ways: it reads icons through ReadIcons, ticks the three boxes it was given, and forwards file
 * loads and notes to its two callbacks. A null box or an empty callback turns its call into
 * nothing.
 */
#include "app/desktopicons/DesktopIconsHost.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace quelma {

namespace {

TScreenRect ToRect(const QRect& R) {
  return {R.left(), R.top(), R.width(), R.height()};
}

} // namespace

TDesktopPlace CurrentDesktopPlace() {
  TScreenRect work;
  std::vector<TScreenRect> monitors;
  // With no primary screen, the work area stays default-constructed and the monitor list stays
  // empty.
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    work = ToRect(primary->availableGeometry());
    // The primary is pushed first so it leads the list, and the loop below skips it so it is not
    // listed twice.
    monitors.push_back(ToRect(primary->geometry()));
    for (QScreen* s : QGuiApplication::screens())
      if (s != primary)
        monitors.push_back(ToRect(s->geometry()));
  }
  return DesktopPlaceFromEnvironment(work, std::move(monitors));
}

TDesktopIcons ReadCurrentDesktopIcons() {
  return ReadDesktopIcons(CurrentDesktopPlace(), DefaultIconPositionSources());
}

TDesktopIconsHost::TDesktopIconsHost(
    QCheckBox* WFrontBox, QCheckBox* LStyleBox, QCheckBox* LArtBox,
    std::function<void(const QString&)> LoadStateFile,
    std::function<void(const QString& Text, const QString& Detail)> ShowNote)
    : FWFrontBox(WFrontBox), FLStyleBox(LStyleBox), FLArtBox(LArtBox),
      FLoadStateFile(std::move(LoadStateFile)), FShowNote(std::move(ShowNote)) {}

TDesktopIcons TDesktopIconsHost::GetDesktopIcons() {
  return ReadIcons ? ReadIcons() : TDesktopIcons{};
}

void TDesktopIconsHost::SetKeepInFront(bool Checked) {
  if (FWFrontBox)
    FWFrontBox->setChecked(Checked);
}

void TDesktopIconsHost::SetLoadStyle(bool Checked) {
  if (FLStyleBox)
    FLStyleBox->setChecked(Checked);
}

void TDesktopIconsHost::SetLoadArt(bool Checked) {
  if (FLArtBox)
    FLArtBox->setChecked(Checked);
}

void TDesktopIconsHost::NoIconsFound() {
  if (FShowNote)
    FShowNote(QStringLiteral("No desktop icons were found: nothing was set on fire."),
              QStringLiteral("The desktop shows no icons, or keeps their places where QUELMA "
                             "cannot read them. The art and \"Keep in front\" are as they were."));
}

// The std::string name becomes a QString through Qt's file-name decoding, the way Qt turns local
// file names into text.
void TDesktopIconsHost::LoadStateFile(const std::string& FileName) {
  if (FLoadStateFile)
    FLoadStateFile(QFile::decodeName(QByteArray::fromStdString(FileName)));
}

} // namespace quelma

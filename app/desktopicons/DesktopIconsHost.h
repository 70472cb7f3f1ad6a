#pragma once
// The settings window's side of "My desktop icons on fire!": the screens
// from Qt, the desktop's icon stores, and the three check boxes, whose
// toggled handlers run when they change as for a click.
#include <QString>

#include <functional>

#include "app/desktopicons/IconPositionSource.h"
#include "engine/DesktopIconFire.h"

class QCheckBox;

namespace quelma {

// The primary screen's work area and every monitor (primary first), from Qt.
TDesktopPlace CurrentDesktopPlace();

// The icons of the running desktop: its own store, else the default grid.
TDesktopIcons ReadCurrentDesktopIcons();

class TDesktopIconsHost : public IDesktopIconsHost {
public:
  // LoadStateFile: the settings window's own state-file reading (the one
  // "Load" uses, which reports its errors itself). ShowNote: how the
  // settings window tells the user something (a text and a detail below it).
  TDesktopIconsHost(QCheckBox* WFrontBox, QCheckBox* LStyleBox, QCheckBox* LArtBox,
                    std::function<void(const QString& FileName)> LoadStateFile,
                    std::function<void(const QString& Text, const QString& Detail)> ShowNote);

  // Where the icons come from; default: ReadCurrentDesktopIcons. Tests
  // replace it.
  std::function<TDesktopIcons()> ReadIcons = ReadCurrentDesktopIcons;

  TDesktopIcons GetDesktopIcons() override;
  void SetKeepInFront(bool Checked) override;
  void SetLoadStyle(bool Checked) override;
  void SetLoadArt(bool Checked) override;
  void LoadStateFile(const std::string& FileName) override;
  void NoIconsFound() override;

private:
  QCheckBox* FWFrontBox;
  QCheckBox* FLStyleBox;
  QCheckBox* FLArtBox;
  std::function<void(const QString&)> FLoadStateFile;
  std::function<void(const QString&, const QString&)> FShowNote;
};

} // namespace quelma

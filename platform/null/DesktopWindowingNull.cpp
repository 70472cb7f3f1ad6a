// Platforms without X11: Qt's own hints do all there is to do.
#include "display/DesktopWindowing.h"

#include <QWidget>

namespace quelma {

// Always true, since no display is checked.
bool DisplayAnswers(const QByteArray&) {
  return true;
}

// Never Active or Missing.
TAlphaCompositing AlphaCompositing() {
  return TAlphaCompositing::Unknown;
}

// A null or hidden window is ignored.
void RaiseTopLevel(QWidget* Window) {
  if (Window && Window->isVisible())
    Window->raise();
}

// No input region is ever set.
bool SetWindowInputRegion(QWidget*, const std::vector<TRegionRect>*) {
  return false;
}

// The default-constructed state.
TNativeWindowState NativeWindowState(const QWidget*) {
  return TNativeWindowState{};
}

// 0 stands for no holder.
uint32_t TopLevelHolder(const QWidget*) {
  return 0;
}

// Only stores the flags, so each getter returns what its setter last set; OnTop starts true, as in
// the X11 keeper.
struct TStayOnTopKeeper::TImpl {
  bool Active = false;
  bool OnTop = true;
};

TStayOnTopKeeper::TStayOnTopKeeper(QWidget*) : FImpl(std::make_unique<TImpl>()) {}
TStayOnTopKeeper::~TStayOnTopKeeper() = default;
void TStayOnTopKeeper::SetActive(bool Active) {
  FImpl->Active = Active;
}
bool TStayOnTopKeeper::Active() const {
  return FImpl->Active;
}
void TStayOnTopKeeper::SetOnTop(bool OnTop) {
  FImpl->OnTop = OnTop;
}
bool TStayOnTopKeeper::OnTop() const {
  return FImpl->OnTop;
}
// The stacking hooks do nothing, so RaiseCount stays 0.
void TStayOnTopKeeper::SetKeptAbove(QWidget*) {}
void TStayOnTopKeeper::SetKeptBelow(QWidget*) {}
void TStayOnTopKeeper::Shown() {}
void TStayOnTopKeeper::Arrange() {}
int TStayOnTopKeeper::RaiseCount() const {
  return 0;
}

} // namespace quelma

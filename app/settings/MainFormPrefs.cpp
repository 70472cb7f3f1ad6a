// The settings window's preferences: its controls' values to and from the
// store (Preferences.h).
#include <QCheckBox>

#include <array>

#include "app/settings/HotKeysGroup.h"
#include "app/settings/MainForm.h"
#include "app/shell/Preferences.h"

namespace quelma {

void TQUELMAMainForm::LoadSavePrefs(bool Save, QSettings* Store) {
  const std::array<QCheckBox*, 5> Boxes = {WOEVisibleBox, WFrontBox, WSolidBox, AddBox,
                                           PauseFullScreenBox};
  TPrefs P;
  P.Window = this;
  P.HotKeys = HotKeys->ShortCuts();
  // Each box goes in under its object name and in the order of Boxes, because the loop at the end
  // reads P.Boxes back by that same index.
  for (QCheckBox* B : Boxes)
    P.Boxes.push_back({B->objectName(), B->isChecked()});
  quelma::LoadSavePrefs(P, Save, Store);
  // A save only writes the controls' values; a load goes on to put P's values back into the hot
  // keys and the boxes.
  if (Save)
    return;
  HotKeys->SetShortCuts(P.HotKeys);
  for (size_t i = 0; i < Boxes.size(); ++i)
    Boxes[i]->setChecked(P.Boxes[i].Checked);
}

} // namespace quelma

/*
 * Converts keys between four forms through one table, KeyTable: Qt key combinations, the program's
 * shortcut integers (a virtual-key code in the low 16 bits plus the sc modifier flags), THotKey
 * values for the backend, and X11 key symbols. TGlobalHotKeys holds the three global hot keys.
 * RegisterHotKeys grabs each non-zero shortcut through a backend built by a factory and remembers
 * which grabs succeeded. The backend's callback reaches OnHotKey only for those indices.
 */
#include "app/shell/HotKeys.h"

#include <QKeySequence>

#include <X11/keysym.h>

namespace quelma {

namespace {

// One row per key or run of consecutive keys: Count Qt keys from Qt map to
// Count virtual-key codes from VK and X11 key symbols from KeySym (the runs
// are consecutive in all three: a..z, F1..F24, KP_0..KP_9). A code's
// first row is the one used to go back from the code to Qt and X11; later
// rows only add further Qt keys for it (shifted symbols of a US layout, the
// number pad's Enter).
struct TKeyRow {
  int Qt;
  int VK;
  int Count;
  unsigned KeySym;
  // Keypad rows match only Qt keys reported with Qt::KeypadModifier, and a code found through such
  // a row gets that modifier back.
  bool Keypad;
};

// Row order decides both directions. VK 0x38 finds the digit row first at offset 8, so it goes
// back to Qt::Key_0 + 8 and XK_0 + 8. Qt::Key_Asterisk without the keypad modifier skips the
// number-pad row and finds its Shift row, giving 0x38.
constexpr TKeyRow KeyTable[] = {
    {Qt::Key_A, 0x41, 26, XK_a, false},                // letters (X11: lower case)
    {Qt::Key_0, 0x30, 10, XK_0, false},                // digits
    {Qt::Key_F1, 0x70, 24, XK_F1, false},              // F1..F24
    {Qt::Key_0, 0x60, 10, XK_KP_0, true},              // number pad 0..9
    {Qt::Key_Asterisk, 0x6a, 1, XK_KP_Multiply, true}, // number pad *
    {Qt::Key_Plus, 0x6b, 1, XK_KP_Add, true},          // number pad +
    {Qt::Key_Minus, 0x6d, 1, XK_KP_Subtract, true},    // number pad -
    {Qt::Key_Period, 0x6e, 1, XK_KP_Decimal, true},    // number pad decimal point
    {Qt::Key_Slash, 0x6f, 1, XK_KP_Divide, true},      // number pad /
    {Qt::Key_Backspace, 0x08, 1, XK_BackSpace, false},
    {Qt::Key_Tab, 0x09, 1, XK_Tab, false},
    {Qt::Key_Return, 0x0d, 1, XK_Return, false},
    {Qt::Key_Pause, 0x13, 1, XK_Pause, false},
    {Qt::Key_CapsLock, 0x14, 1, XK_Caps_Lock, false},
    {Qt::Key_Escape, 0x1b, 1, XK_Escape, false},
    {Qt::Key_Space, 0x20, 1, XK_space, false},
    {Qt::Key_PageUp, 0x21, 1, XK_Page_Up, false},
    {Qt::Key_PageDown, 0x22, 1, XK_Page_Down, false},
    {Qt::Key_End, 0x23, 1, XK_End, false},
    {Qt::Key_Home, 0x24, 1, XK_Home, false},
    {Qt::Key_Left, 0x25, 1, XK_Left, false},
    {Qt::Key_Up, 0x26, 1, XK_Up, false},
    {Qt::Key_Right, 0x27, 1, XK_Right, false},
    {Qt::Key_Down, 0x28, 1, XK_Down, false},
    {Qt::Key_Print, 0x2c, 1, XK_Print, false},
    {Qt::Key_Insert, 0x2d, 1, XK_Insert, false},
    {Qt::Key_Delete, 0x2e, 1, XK_Delete, false},
    {Qt::Key_Menu, 0x5d, 1, XK_Menu, false},
    {Qt::Key_NumLock, 0x90, 1, XK_Num_Lock, false},
    {Qt::Key_ScrollLock, 0x91, 1, XK_Scroll_Lock, false},
    {Qt::Key_Semicolon, 0xba, 1, XK_semicolon, false},
    {Qt::Key_Equal, 0xbb, 1, XK_equal, false},
    {Qt::Key_Comma, 0xbc, 1, XK_comma, false},
    {Qt::Key_Minus, 0xbd, 1, XK_minus, false},
    {Qt::Key_Period, 0xbe, 1, XK_period, false},
    {Qt::Key_Slash, 0xbf, 1, XK_slash, false},
    {Qt::Key_QuoteLeft, 0xc0, 1, XK_grave, false},
    {Qt::Key_BracketLeft, 0xdb, 1, XK_bracketleft, false},
    {Qt::Key_Backslash, 0xdc, 1, XK_backslash, false},
    {Qt::Key_BracketRight, 0xdd, 1, XK_bracketright, false},
    {Qt::Key_Apostrophe, 0xde, 1, XK_apostrophe, false},
    // Further Qt keys for codes above: what Qt reports with Shift held.
    {Qt::Key_Backtab, 0x09, 1, XK_Tab, false},
    {Qt::Key_Enter, 0x0d, 1, XK_Return, false},
    {Qt::Key_Enter, 0x0d, 1, XK_KP_Enter, true},
    {Qt::Key_Comma, 0x6e, 1, XK_KP_Decimal, true}, // decimal comma of some layouts
    {Qt::Key_ParenRight, 0x30, 1, XK_0, false},
    {Qt::Key_Exclam, 0x31, 1, XK_1, false},
    {Qt::Key_At, 0x32, 1, XK_2, false},
    {Qt::Key_NumberSign, 0x33, 1, XK_3, false},
    {Qt::Key_Dollar, 0x34, 1, XK_4, false},
    {Qt::Key_Percent, 0x35, 1, XK_5, false},
    {Qt::Key_AsciiCircum, 0x36, 1, XK_6, false},
    {Qt::Key_Ampersand, 0x37, 1, XK_7, false},
    {Qt::Key_Asterisk, 0x38, 1, XK_8, false},
    {Qt::Key_ParenLeft, 0x39, 1, XK_9, false},
    {Qt::Key_Colon, 0xba, 1, XK_semicolon, false},
    {Qt::Key_Plus, 0xbb, 1, XK_equal, false},
    {Qt::Key_Less, 0xbc, 1, XK_comma, false},
    {Qt::Key_Underscore, 0xbd, 1, XK_minus, false},
    {Qt::Key_Greater, 0xbe, 1, XK_period, false},
    {Qt::Key_Question, 0xbf, 1, XK_slash, false},
    {Qt::Key_AsciiTilde, 0xc0, 1, XK_grave, false},
    {Qt::Key_BraceLeft, 0xdb, 1, XK_bracketleft, false},
    {Qt::Key_Bar, 0xdc, 1, XK_backslash, false},
    {Qt::Key_BraceRight, 0xdd, 1, XK_bracketright, false},
    {Qt::Key_QuoteDbl, 0xde, 1, XK_apostrophe, false},
};

const TKeyRow* RowOfQtKey(int QtKey, bool Keypad, int& Offset) {
  for (const TKeyRow& R : KeyTable)
    if (R.Keypad == Keypad && QtKey >= R.Qt && QtKey < R.Qt + R.Count) {
      Offset = QtKey - R.Qt;
      return &R;
    }
  return nullptr;
}

const TKeyRow* RowOfVK(int VK, int& Offset) {
  for (const TKeyRow& R : KeyTable)
    if (VK >= R.VK && VK < R.VK + R.Count) {
      Offset = VK - R.VK;
      return &R;
    }
  return nullptr;
}

} // namespace

THotKey ShortCutToHotKey(int ShortCut) {
  THotKey K;
  // The modifier bits are removed and the rest is cut to 16 bits: scCtrl | 0x77 gives Key 0x77
  // with ModControl.
  K.Key = ShortCut & ~scModifiers & 0xffff;
  if (ShortCut & scShift)
    K.Modifiers |= ModShift;
  if (ShortCut & scCtrl)
    K.Modifiers |= ModControl;
  if (ShortCut & scAlt)
    K.Modifiers |= ModAlt;
  return K;
}

int QtKeyToVK(int QtKey, bool Keypad) {
  int Offset = 0;
  const TKeyRow* R = RowOfQtKey(QtKey, Keypad, Offset);
  // Number-pad keys without a number-pad code of their own (Home, arrows with
  // NumLock off) are the ordinary keys.
  if (!R && Keypad)
    R = RowOfQtKey(QtKey, false, Offset);
  return R ? R->VK + Offset : 0;
}

TQtKey VKToQtKey(int VK) {
  int Offset = 0;
  const TKeyRow* R = RowOfVK(VK, Offset);
  if (!R)
    return {};
  return {R->Qt + Offset, R->Keypad};
}

unsigned VKToKeySym(int VK) {
  int Offset = 0;
  const TKeyRow* R = RowOfVK(VK, Offset);
  // The symbol follows the code's offset within its run: VK 0x43 is offset 2 in the letters row,
  // giving XK_a + 2.
  return R ? R->KeySym + unsigned(Offset) : 0u;
}

int ShortCutFromKeyCombination(QKeyCombination Combination) {
  const int Key = int(Combination.key());
  // A modifier pressed alone yields 0, meaning no shortcut.
  switch (Key) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_Meta:
  case Qt::Key_AltGr:
    return 0;
  default:
    break;
  }
  const Qt::KeyboardModifiers M = Combination.keyboardModifiers();
  // Only Shift, Ctrl and Alt are recorded; the keypad modifier only picks the row. For example,
  // Ctrl+F8 gives 0x70 + 7 = 0x77 with scCtrl set.
  const int VK = QtKeyToVK(Key, M.testFlag(Qt::KeypadModifier));
  if (VK == 0)
    return 0;
  int ShortCut = VK;
  if (M.testFlag(Qt::ShiftModifier))
    ShortCut |= scShift;
  if (M.testFlag(Qt::ControlModifier))
    ShortCut |= scCtrl;
  if (M.testFlag(Qt::AltModifier))
    ShortCut |= scAlt;
  return ShortCut;
}

QKeyCombination ShortCutToKeyCombination(int ShortCut) {
  const TQtKey K = VKToQtKey(ShortCut & ~scModifiers & 0xffff);
  // Zero and codes the table lacks both give Key_unknown, which ShortCutToText tells apart.
  if (ShortCut == 0 || K.Key == 0)
    return QKeyCombination(Qt::Key_unknown);
  Qt::KeyboardModifiers M;
  if (ShortCut & scShift)
    M |= Qt::ShiftModifier;
  if (ShortCut & scCtrl)
    M |= Qt::ControlModifier;
  if (ShortCut & scAlt)
    M |= Qt::AltModifier;
  // The keypad flag comes from the row, so a number-pad code round-trips with its modifier.
  if (K.Keypad)
    M |= Qt::KeypadModifier;
  return QKeyCombination(M, Qt::Key(K.Key));
}

QString ShortCutToText(int ShortCut) {
  const QKeyCombination C = ShortCutToKeyCombination(ShortCut);
  if (C.key() == Qt::Key_unknown) {
    if (ShortCut == 0)
      return QStringLiteral("None");
    // A code the table does not know (stored by hand): show it as a number.
    QString Text;
    if (ShortCut & scCtrl)
      Text += QStringLiteral("Ctrl+");
    if (ShortCut & scShift)
      Text += QStringLiteral("Shift+");
    if (ShortCut & scAlt)
      Text += QStringLiteral("Alt+");
    // For example, Ctrl+Alt with code 0xff gives "Ctrl+Alt+#255". Modifiers always appear in the
    // order Ctrl, Shift, Alt.
    return Text + QStringLiteral("#%1").arg(ShortCut & ~scModifiers & 0xffff);
  }
  QString Text = QKeySequence(C).toString(QKeySequence::PortableText);
  // When the text does not already name Num, "Num " goes after the last '+', so Ctrl with keypad 5
  // reads "Ctrl+Num 5".
  if (C.keyboardModifiers().testFlag(Qt::KeypadModifier) && !Text.contains(QLatin1String("Num")))
    Text.insert(Text.lastIndexOf(QLatin1Char('+')) + 1, QStringLiteral("Num "));
  return Text;
}

// ---- The three hot keys -----------------------------------------------------------

const std::array<const char*, TGlobalHotKeys::Count> TGlobalHotKeys::AtomNames = {
    "QUELMA toggle drawing", "QUELMA toggle display", "QUELMA toggle editor"};

TGlobalHotKeys::TGlobalHotKeys(QObject* Parent)
    : TGlobalHotKeys(&TGlobalHotKeys::CreateBackend, Parent) {}

TGlobalHotKeys::TGlobalHotKeys(const TBackendFactory& Factory, QObject* Parent) : QObject(Parent) {
  // The callback drops an index out of range, an index not currently grabbed, and any press while
  // OnHotKey is empty. A press arriving after UnregisterHotKeys therefore reaches nobody.
  FBackend = Factory([this](int Index) {
    if (Index >= 0 && Index < Count && FRegistered[size_t(Index)] && OnHotKey)
      OnHotKey(Index);
  });
}

TGlobalHotKeys::~TGlobalHotKeys() {
  // This runs before the members are destroyed, so FBackend still exists to release every grab.
  UnregisterHotKeys();
}

void TGlobalHotKeys::RegisterHotKeys(const std::array<int, Count>& ShortCuts) {
  // Releasing first makes each call replace the whole set. A zero shortcut leaves its slot
  // unregistered, and a failed Grab leaves its flag false for Registered to report.
  UnregisterHotKeys();
  if (!FBackend)
    return;
  for (int i = 0; i < Count; ++i) {
    const int S = ShortCuts[size_t(i)];
    if (S == 0)
      continue;
    FRegistered[size_t(i)] = FBackend->Grab(i, ShortCutToHotKey(S));
  }
}

void TGlobalHotKeys::UnregisterHotKeys() {
  for (int i = 0; i < Count; ++i) {
    // Only successful grabs are released; the flags are cleared even without a backend.
    if (FRegistered[size_t(i)] && FBackend)
      FBackend->Ungrab(i);
    FRegistered[size_t(i)] = false;
  }
}

bool TGlobalHotKeys::Registered(int Index) const {
  return Index >= 0 && Index < Count && FRegistered[size_t(Index)];
}

bool TGlobalHotKeys::Available() const {
  return FBackend && FBackend->Available();
}

} // namespace quelma

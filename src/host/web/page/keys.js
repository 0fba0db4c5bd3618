// Keys of the browser's keyboard events as the player's key table knows
// them: KeyboardEvent.code names the physical key, which is a USB HID usage
// (the numbers SDL's scancodes use), so the page gives every key the
// keystroke the window gives it, whatever the user's layout.
const HID_USAGE = (() => {
  const usage = {};
  for (let i = 0; i < 26; i++) usage["Key" + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; i++) usage["Digit" + i] = 29 + i;
  usage.Digit0 = 39;
  for (let i = 1; i <= 12; i++) usage["F" + i] = 57 + i;
  for (let i = 1; i <= 9; i++) usage["Numpad" + i] = 88 + i;
  usage.Numpad0 = 98;
  Object.assign(usage, {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
    Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70,
    ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
    PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
    NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
    NumpadEnter: 88, NumpadDecimal: 99, IntlBackslash: 100,
  });
  return usage;
})();

// SDL's modifier bits, which the key table reads.
const KMOD = { SHIFT: 0x0001, CTRL: 0x0040, ALT: 0x0100, NUM: 0x1000, CAPS: 0x2000 };

function keyModifiers(event) {
  let bits = 0;
  if (event.shiftKey) bits |= KMOD.SHIFT;
  if (event.ctrlKey) bits |= KMOD.CTRL;
  if (event.altKey) bits |= KMOD.ALT;
  if (event.getModifierState && event.getModifierState("NumLock")) bits |= KMOD.NUM;
  if (event.getModifierState && event.getModifierState("CapsLock")) bits |= KMOD.CAPS;
  return bits;
}

// Keys the browser keeps for itself while the intro plays: with Ctrl or the
// system key held (reload, close, new tab) and the developer tools (F12).
// They still reach the intro where they make a keystroke.
function browserKeepsKey(event) {
  return event.ctrlKey || event.metaKey || event.code === "F12";
}

// A keystroke as the BIOS buffer holds it, for a tap on a touch screen.
const SPACE_KEYSTROKE = 0x3920;

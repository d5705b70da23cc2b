#include "platform/x11/Keysyms.h"

#include <X11/keysym.h>

namespace korvel::platform {

KeySym keysymForVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');  // unshifted, as a key
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 112 && vk <= 123) return XK_F1 + (vk - 112);
    switch (vk) {
        case 8:
            return XK_BackSpace;
        case 9:
            return XK_Tab;
        case 13:
            return XK_Return;
        case 16:
            return XK_Shift_L;
        case 17:
            return XK_Control_L;
        case 18:
            return XK_Alt_L;
        case 27:
            return XK_Escape;
        case 32:
            return XK_space;
        case 33:
            return XK_Prior;
        case 34:
            return XK_Next;
        case 35:
            return XK_End;
        case 36:
            return XK_Home;
        case 37:
            return XK_Left;
        case 38:
            return XK_Up;
        case 39:
            return XK_Right;
        case 40:
            return XK_Down;
        case 45:
            return XK_Insert;
        case 46:
            return XK_Delete;
        case 186:
            return XK_semicolon;
        case 187:
            return XK_equal;
        case 188:
            return XK_comma;
        case 189:
            return XK_minus;
        case 190:
            return XK_period;
        case 191:
            return XK_slash;
        case 192:
            return XK_grave;
        case 219:
            return XK_bracketleft;
        case 220:
            return XK_backslash;
        case 221:
            return XK_bracketright;
        case 222:
            return XK_apostrophe;
        default:
            return NoSymbol;
    }
}

KeySym keysymForCodePoint(char32_t cp) {
    switch (cp) {
        case 0x08:
            return XK_BackSpace;
        case 0x09:
            return XK_Tab;
        case 0x0A:
        case 0x0D:
            return XK_Return;
        case 0x1B:
            return XK_Escape;
        case 0x7F:
            return XK_Delete;
        default:
            break;
    }
    if (cp < 0x20 || (cp >= 0x80 && cp < 0xA0) || cp > 0x10FFFF) return NoSymbol;
    if (cp < 0x100) return cp;
    return 0x01000000 + cp;
}

}  // namespace korvel::platform

#pragma once

namespace display {

// The one-highlighted-button rule shared by every form. `hovered` is the index of the button
// drawn in the "on" colour, or the form's own "none" value.

// Pointer over button i: true when the highlight must move there (the caller repaints).
inline bool hover_enter(int& hovered, int i) {
    if (hovered == i) {
        return false;
    }
    hovered = i;
    return true;
}

// Pointer over the form's background: true when a highlight must be cleared.
inline bool hover_leave(int& hovered, int none) {
    if (hovered == none) {
        return false;
    }
    hovered = none;
    return true;
}

}  // namespace display

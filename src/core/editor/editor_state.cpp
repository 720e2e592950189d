/*
 * Holds the enabled state of the editor's nine buttons, the input lock and the check box across
 * the browse, new and edit modes. load, begin_new, begin_edit and registered switch between modes.
 * set_navigation recomputes the four move buttons from a RecordPlace, and while browsing it also
 * sets delete and edit.
 */
#include "core/editor/editor_state.h"

namespace editor {

Navigation navigation_for(const RecordPlace& place) {
    if (!place.on_record || place.record_count <= 0) {
        return {};
    }
    Navigation n;
    // Back is refused at position 0 or on number 1. Forward is refused at the last position or
    // when the number equals the record count. For example, number 5 of 5 at position 2 still gets
    // no forward.
    n.back = !(place.number_known && place.number == 1) && place.position > 0;
    n.forward = !(place.number_known && place.number == place.record_count) &&
                place.position < place.record_count - 1;
    return n;
}

void EditorState::load(const RecordPlace& place) {
    edit_mode = mode_browse;
    // Every button is enabled first and only register is then cleared; set_navigation then narrows
    // the move buttons.
    enabled.fill(true);
    enabled[button::register_record] = false;
    inputs_locked = true;
    check_enabled = false;
    set_navigation(place);
}

void EditorState::button_pressed() {
    inputs_locked = true;
    check_enabled = false;
}

void EditorState::set_navigation(const RecordPlace& place) {
    const Navigation n = navigation_for(place);
    enabled[button::previous] = enabled[button::first] = n.back;
    enabled[button::next] = enabled[button::last] = n.forward;
    if (browsing()) {
        set_record_commands(place);
    }
}

void EditorState::set_record_commands(const RecordPlace& place) {
    enabled[button::erase] = enabled[button::edit] = place.on_record;
}

void EditorState::begin_new() {
    edit_mode = mode_new;
    // Only quit is left on. Register comes back through key_pressed once the required boxes are
    // filled.
    enabled.fill(false);
    enabled[button::quit] = true;
    inputs_locked = false;
    check_enabled = true;
}

void EditorState::begin_edit() {
    edit_mode = mode_edit;
    enabled.fill(false);
    enabled[button::quit] = true;
    enabled[button::register_record] = true;
    inputs_locked = false;
    check_enabled = true;
}

void EditorState::registered(const RecordPlace& place) {
    enabled[button::new_question] = true;
    enabled[button::erase] = true;
    enabled[button::edit] = true;
    enabled[button::register_record] = false;
    inputs_locked = true;
    check_enabled = false;
    edit_mode = mode_browse;
    set_navigation(place);
}

void EditorState::key_pressed(bool required_filled) {
    if (edit_mode == mode_new && required_filled) {
        enabled[button::register_record] = true;
    }
}

}  // namespace editor

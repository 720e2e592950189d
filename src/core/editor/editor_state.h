#pragma once

#include <QString>
#include <array>

namespace editor {

// The values of `edit_mode`.
inline const QString mode_browse = QStringLiteral("");
inline const QString mode_new = QStringLiteral("NEW");
inline const QString mode_edit = QStringLiteral("EDIT");

// The nine buttons of the editor, by their index in `cmd`.
namespace button {
constexpr int previous = 0;
constexpr int next = 1;
constexpr int new_question = 2;
constexpr int erase = 3;
constexpr int edit = 4;
constexpr int first = 5;
constexpr int quit = 6;
constexpr int last = 7;
constexpr int register_record = 8;
constexpr int count = 9;
}  // namespace button

// Where the current record of the question set stands, as far as the buttons care.
struct RecordPlace {
    bool on_record = false;  // false for an empty set (or no readable current row)
    bool number_known = false;
    qint64 number = 0;  // `番号` of the current record, when readable
    int position = 0;   // 0-based, in the set's order
    int record_count = 0;
};

struct Navigation {
    bool back = false;     // cmd(0) and cmd(5)
    bool forward = false;  // cmd(1) and cmd(7)
};

// The question numbers are compared with 1 and the record count, as the numbers are 1..N in
// their order. Where they are not (after a deletion, in a repeat pass), a move past either end
// of the set is never offered: that would leave the editor without a current record.
Navigation navigation_for(const RecordPlace& place);

// Which controls the editor offers in each editing state. The form mirrors this onto its widgets.
class EditorState {
public:
    QString edit_mode = mode_browse;
    std::array<bool, button::count> enabled{};
    bool inputs_locked = true;  // txt(0) to txt(6) and cmb
    bool check_enabled = false;

    // As the form opens: browsing, every button but "登　録", moves by the current record.
    void load(const RecordPlace& place);
    // Every button press first locks the inputs.
    void button_pressed();
    // `update_navigation`; while browsing, delete and edit also follow whether there is a record.
    void set_navigation(const RecordPlace& place);
    void begin_new();
    void begin_edit();
    // A registration has been written: back to browsing.
    void registered(const RecordPlace& place);
    // A key pressed in a text box; `required_filled` tells the boxes as they stood before it.
    void key_pressed(bool required_filled);

    bool browsing() const { return edit_mode == mode_browse; }

private:
    // Delete and edit need a record to work on.
    void set_record_commands(const RecordPlace& place);
};

}  // namespace editor

/*
 * Looks up a typed phrase in a QuestionIndex built once when the window is made, lists the hits in
 * a table and, when one is chosen, hands a practice request back to the caller. Each edit of the
 * phrase restarts a single-shot 80 ms timer whose timeout runs search_now. search_now replaces the
 * ResultModel's hits, and that also empties the model's cache of per-row text. ResultModel reads a
 * row's 例題番号 and snippet from the database only when the view first asks for that row, and
 * SnippetDelegate paints the hit inside the snippet. Enter, activation of a row and 練習する all go
 * through practise, which stores found_pass_ and accepts the dialog.
 */
#include "gui/search/search_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/app/app_context.h"
#include "core/data/connection.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/statement.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/palette.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/value_label.h"

namespace search {

namespace {

// The table's three columns. Only text_column has SnippetDelegate and answers the tooltip and hit
// roles.
enum Column { subject_column = 0, number_column = 1, text_column = 2 };
constexpr int snippet_role = Qt::UserRole;        // the Snippet's text
// Roles through which the delegate asks the model where the hit lies in the snippet. Both are
// counted in characters of the snippet text that DisplayRole returns.
constexpr int hit_start_role = Qt::UserRole + 1;
constexpr int hit_length_role = Qt::UserRole + 2;

// Names the part of the question that held the hit, for the tooltip and the spoken text. Any part
// that is neither the question text nor the explanation is taken as a choice number: part 3 gives
// 選択肢3.
QString part_name(int part) {
    if (part == question_text) {
        return "問題";
    }
    if (part == explanation) {
        return "解説";
    }
    return "選択肢" + QString::number(part);
}

}  // namespace

// The hits as rows; a row's 例題番号 and text are read from the file when the view first asks
// for them, so that a phrase found in every question costs no more than the rows on screen.
class ResultModel : public QAbstractTableModel {
public:
    ResultModel(data::Connection& connection, QObject* parent) : QAbstractTableModel(parent), connection_(connection) {}

    // The whole model is reset rather than rows inserted, because every look-up replaces the list.
    // The cache is emptied inside the same reset because its keys are row numbers of the old list.
    void set_hits(std::vector<Hit> hits) {
        beginResetModel();
        hits_ = std::move(hits);
        shown_.clear();
        endResetModel();
    }
    const std::vector<Hit>& hits() const { return hits_; }

    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(hits_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        return QStringList{"科目", "例題番号", "該当箇所"}.value(section);
    }

    // The subject column needs only the hit itself. The other two columns go through shown_of,
    // which reads the database the first time a row is asked for.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(hits_.size())) {
            return {};
        }
        const Hit& hit = hits_[size_t(index.row())];
        // hit.subject is an index into the form's list of subject tables; the same name is the
        // table that shown_of queries.
        const QString subject = data::subject_tables_on_form()[size_t(hit.subject)];
        if (index.column() == subject_column) {
            return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(subject) : QVariant();
        }
        const Shown& shown = shown_of(index.row());
        if (index.column() == number_column) {
            return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(shown.example_number)
                                                                             : QVariant();
        }
        switch (role) {
            case Qt::DisplayRole:
                return shown.snippet.text;
            case Qt::AccessibleTextRole:
                // Read out with the hit set apart, and where it was found.
                return part_name(hit.part) + "：" + shown.snippet.text.left(shown.snippet.hit_start) + "「" +
                       shown.snippet.text.mid(shown.snippet.hit_start, shown.snippet.hit_length) + "」" +
                       shown.snippet.text.mid(shown.snippet.hit_start + shown.snippet.hit_length);
            case Qt::ToolTipRole:
                return part_name(hit.part);
            // The delegate's two roles. Together with DisplayRole's full snippet they tell it
            // which characters to paint as the hit.
            case hit_start_role:
                return shown.snippet.hit_start;
            case hit_length_role:
                return shown.snippet.hit_length;
            default:
                return {};
        }
    }

private:
    struct Shown {
        QString example_number;
        Snippet snippet;
    };
    // Returns the cached text for a row, reading it on the first request: the 例題番号 by a select on
    // the question's id, and the snippet cut from the stored part at the hit's start and length.
    // The cache is mutable because data() is const. A read that throws still caches an empty
    // Shown, so that row is not read again until set_hits empties the cache.
    const Shown& shown_of(int row) const {
        auto at = shown_.find(row);
        if (at != shown_.end()) {
            return *at;
        }
        const Hit& hit = hits_[size_t(row)];
        const QString subject = data::subject_tables_on_form()[size_t(hit.subject)];
        Shown shown;
        try {
            data::Statement number = connection_.prepare("select " + data::quoted(data::field::example_number) +
                                                         " from " + data::quoted(subject) + " where " +
                                                         data::quoted(data::field::question_id) + " = ?");
            number.bind(1, hit.question_id);
            // When no record has that id, the number stays empty.
            if (number.step()) {
                shown.example_number = number.column(0).toString();
            }
            shown.snippet = snippet_of(stored_part(connection_, subject, hit.question_id, hit.part), hit.start,
                                       hit.length);
        } catch (const std::exception&) {
            // A row that cannot be read shows empty; the search itself stands.
        }
        // The reference returned points into the cache, not to the local copy.
        return *shown_.insert(row, shown);
    }

    data::Connection& connection_;
    std::vector<Hit> hits_;
    mutable QHash<int, Shown> shown_;
};

namespace {

// Paints the text around a hit with the hit as the question view paints a blank: in the blank
// colour, bold.
class SnippetDelegate : public QStyledItemDelegate {
public:
    // hit_colour is called on every paint, so a change to the settings' blank colour shows at the
    // next repaint without making a new delegate.
    SnippetDelegate(std::function<QColor()> hit_colour, QObject* parent)
        : QStyledItemDelegate(parent), hit_colour_(std::move(hit_colour)) {}

    // The style first draws the cell with its text removed, so background, selection and focus
    // look as in other cells. The text is then drawn by hand in three runs (before the hit, the
    // hit, after it), each starting where the one before ended.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        plain.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        const int start = index.data(hit_start_role).toInt();
        const int length = index.data(hit_length_role).toInt();
        // The text rectangle the style would use, narrowed by 2 pixels on each side.
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &plain, widget).adjusted(2, 0, -2, 0);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor normal = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        // The clip cuts a long snippet at the cell's edge instead of letting it run into the next
        // cell.
        painter->setClipRect(area);
        QFont bold = option.font;
        bold.setBold(true);
        int x = area.left();
        // Centres the text vertically. For example, an area with top 0 and height 20 and a font
        // with ascent 12 and descent 3 gives a baseline of (20 + 12 − 3) / 2 = 14.
        const int baseline = area.top() + (area.height() + option.fontMetrics.ascent() - option.fontMetrics.descent()) / 2;
        auto run = [&](const QString& piece, const QFont& font, const QColor& colour) {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(QPoint(x, baseline), piece);
            x += QFontMetrics(font).horizontalAdvance(piece);
        };
        run(text.left(start), option.font, normal);
        // On a selected row the hit keeps the highlighted-text colour so that it stays readable on
        // the selection; only the bold face sets it apart there.
        run(text.mid(start, length), bold, selected ? normal : hit_colour_());
        run(text.mid(start + length), option.font, normal);
        painter->restore();
    }

private:
    std::function<QColor()> hit_colour_;
};

}  // namespace

// The index is built in the initialiser list, from the database, before any control exists.
SearchWindow::SearchWindow(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context), index_(QuestionIndex::build(*context.db_connection)) {
    setObjectName("search");
    setWindowTitle(" 問題検索");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);
    QFont font(ui::proportional_font);
    font.setPointSizeF(10.5);
    setFont(font);
    build_controls();
    apply_theme();
    // Every textChanged restarts the timer, so the look-up runs 80 ms after the last key of a
    // burst.
    pause_.setSingleShot(true);
    pause_.setInterval(80);  // a short pause while typing: one look-up for a burst of keys
    connect(&pause_, &QTimer::timeout, this, &SearchWindow::search_now);
    // Runs once straight away so that the count text and the state of 練習する are set before the
    // window is shown.
    search_now();
}

SearchWindow::~SearchWindow() = default;

const std::vector<Hit>& SearchWindow::hits() const { return model_->hits(); }

void SearchWindow::build_controls() {
    setMinimumSize(ui::twips(12000), ui::twips(7200));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::twips(240), ui::twips(240), ui::twips(240), ui::twips(240));
    layout->setSpacing(ui::twips(120));

    auto* query_row = new QHBoxLayout;
    auto* caption = new QLabel("検索する語句(&F)", this);
    caption->setObjectName("query_caption");
    query = new QLineEdit(this);
    query->setObjectName("query");
    query->setAccessibleName("検索する語句");
    query->setAccessibleDescription("問題文・選択肢・解説から探します。↓キーで検索結果へ、Enter で練習を始めます");
    query->setMaxLength(1000);
    query->setClearButtonEnabled(true);
    caption->setBuddy(query);
    query_row->addWidget(caption);
    query_row->addWidget(query, 1);
    layout->addLayout(query_row);
    // Keys only restart the pause. Down, PageDown and Enter in the event filter run a pending
    // look-up first.
    connect(query, &QLineEdit::textChanged, this, [this] { pause_.start(); });
    // The filter takes Down, PageDown, Return and Enter from the phrase box.
    query->installEventFilter(this);

    count = new ui::ValueLabel("検索結果", this);
    count->setObjectName("count");
    count->setTextFormat(Qt::PlainText);
    count->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(count);

    model_ = new ResultModel(*context_.db_connection, this);
    results = new QTableView(this);
    results->setObjectName("results");
    results->setAccessibleName("検索結果");
    results->setAccessibleDescription("Enter またはダブルクリックでこの科目の検索結果を練習します（選んだ問題から）");
    results->setModel(model_);
    // The colour is read from the settings at paint time through context_, which the window
    // outlives only as long as context_ does.
    results->setItemDelegateForColumn(text_column, new SnippetDelegate(
        [this] { return ui::colour_from_value(context_.settings().value(data::field::blank_colour).toLongLong()); },
        results));
    results->verticalHeader()->hide();
    results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    results->setSelectionBehavior(QAbstractItemView::SelectRows);
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->setTabKeyNavigation(false);
    results->setWordWrap(false);
    results->setMouseTracking(true);
    results->horizontalHeader()->setSectionResizeMode(subject_column, QHeaderView::Fixed);
    results->horizontalHeader()->setSectionResizeMode(number_column, QHeaderView::Fixed);
    results->horizontalHeader()->setSectionResizeMode(text_column, QHeaderView::Stretch);
    results->setColumnWidth(subject_column, ui::twips(1300));
    results->setColumnWidth(number_column, ui::twips(1300));
    // Lets Up on the first result return focus to the phrase box.
    results->installEventFilter(this);
    // The activated row is a row of the current hit list, which practise reads.
    connect(results, &QTableView::activated, this, [this](const QModelIndex& index) { practise(index.row()); });
    layout->addWidget(results, 1);

    // Given the buttons, the variable that holds the hovered index (no_button when none) and two
    // colour look-ups that read the settings on each call.
    hover_ = std::make_unique<display::ButtonHover>(
        cmd, hovered_, no_button, [this] { return ui::colour_from_text(context_.settings().text(data::field::button_on)); },
        [this] { return ui::colour_from_text(context_.settings().text(data::field::button_off)); });
    hover_watcher_ = new ui::MouseMoveWatcher([this](int i) { hover_->over_button(i); }, this);
    auto* buttons = new QHBoxLayout;
    const QStringList captions{"練習する", "閉じる"};
    // The loop index is the Button value: 0 is practise_button and 1 is close_button.
    for (int i = 0; i < int(captions.size()); ++i) {
        auto* button = new ui::ColourButton(captions[i], this);
        button->setObjectName(QString("cmd_%1").arg(i));
        button->setAccessibleName(captions[i]);
        button->setMinimumSize(ui::twips(2400), ui::twips(495));
        // No button becomes the dialog's default, so Enter in the phrase box is left to the event
        // filter.
        button->setAutoDefault(false);
        hover_watcher_->watch(button, i);
        cmd.add(i, button);
    }
    cmd[practise_button]->setAccessibleDescription("選んだ問題から、その科目の検索結果を練習します");
    buttons->addWidget(cmd[practise_button]);
    buttons->addStretch(1);
    buttons->addWidget(cmd[close_button]);
    cmd.connect_each(&QPushButton::clicked, this, [this](int i) {
        if (i == practise_button) {
            // With no current row the first hit is used. practise does nothing when there are no
            // hits.
            practise(results->currentIndex().isValid() ? results->currentIndex().row() : 0);
        } else {
            reject();
        }
    });
    layout->addLayout(buttons);
    setTabOrder(query, results);
    setTabOrder(results, cmd[practise_button]);
    setTabOrder(cmd[practise_button], cmd[close_button]);
    query->setFocus();
}

// Must run after build_controls, because it resets hover_, which is made there.
void SearchWindow::apply_theme() {
    data::Recordset& settings = context_.settings();
    const QColor screen = ui::colour_from_value(settings.value(data::field::screen_colour).toLongLong());
    const QColor text = ui::colour_from_value(settings.value(data::field::question_colour).toLongLong());
    ui::set_back_colour(this, screen);
    ui::set_text_colour(this, text);
    for (QLabel* label : findChildren<QLabel*>()) {
        ui::set_text_colour(label, text);
    }
    hover_->reset();
}

// The timer is stopped first, so a look-up forced by Enter or Down is not followed by a second
// look-up of the same text.
void SearchWindow::search_now() {
    pause_.stop();
    std::vector<Hit> found;
    try {
        found = index_.find(query->text());
    } catch (const std::exception&) {
        found.clear();  // nothing found is the answer to a query that cannot be looked up
    }
    model_->set_hits(std::move(found));
    const int n = int(model_->hits().size());
    // Three hits give "3 問". A phrase of spaces only counts as empty here, although index_.find
    // was still given it.
    count->setText(query->text().trimmed().isEmpty() ? QString("語句を入力してください")
                                                     : (n == 0 ? QString("見つかりません") : QString::number(n) + " 問"));
    cmd[practise_button]->setEnabled(n > 0);
    // Selecting the first hit makes Enter in the phrase box practise it.
    if (n > 0) {
        results->setCurrentIndex(model_->index(0, 0));
    }
}

// Builds the request: the chosen question first, then the other hits of the same subject in list
// order, with hits of other subjects left out. request.questions holds the same ids as a set.
void SearchWindow::practise(int row) {
    // A pending look-up runs first, so the hits read below belong to the text now in the box.
    if (pause_.isActive()) {
        search_now();
    }
    const std::vector<Hit>& found = model_->hits();
    // An out-of-range row, such as row 0 when nothing was found, leaves the window open and
    // found_pass_ unset.
    if (row < 0 || row >= int(found.size())) {
        return;
    }
    const Hit& chosen = found[size_t(row)];
    study::WeakPassRequest request;
    request.subject = data::subject_tables_on_form()[size_t(chosen.subject)];
    request.found_order << chosen.question_id;
    for (const Hit& hit : found) {
        if (hit.subject == chosen.subject && hit.question_id != chosen.question_id) {
            request.found_order << hit.question_id;
        }
    }
    request.questions = QSet<qint64>(request.found_order.begin(), request.found_order.end());
    // found_pass_ is set before accept so that the caller can read found_pass() once the dialog
    // has ended.
    found_pass_ = request;
    accept();
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == query) {
            // Down or PageDown from the phrase moves to the first result. When there are no rows,
            // the key reaches the line edit as usual.
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown) && model_->rowCount({}) > 0) {
                if (pause_.isActive()) {
                    search_now();
                }
                results->setFocus();
                results->setCurrentIndex(model_->index(0, 0));
                return true;
            }
            // Enter practises the current row, or the first row when none is current. The key is
            // consumed here, so the dialog's default-button handling never sees it.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (pause_.isActive()) {
                    search_now();
                }
                practise(results->currentIndex().isValid() ? results->currentIndex().row() : 0);
                return true;
            }
        } else if (watched == results && key->key() == Qt::Key_Up && results->currentIndex().row() <= 0) {
            query->setFocus();  // up from the first result goes back to the phrase
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A move over the dialog's own background clears the hover state. setMouseTracking in the
// constructor makes these moves arrive without a button held.
void SearchWindow::mouseMoveEvent(QMouseEvent* event) {
    hover_->over_background();
    QDialog::mouseMoveEvent(event);
}

}  // namespace search

// Figures in the editor: a picture file dropped onto the drop target waits in the form until the
// question is registered; moving to a question with a figure shows it in the figure window.
#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>

#include "core/app/app_context.h"
#include "gui/widgets/windows.h"
#include "core/data/schema.h"
#include "core/editor/dropped_file.h"
#include "gui/editor/question_editor.h"
#include "core/practice/figure_placement.h"
#include "gui/question/figure_window.h"
#include "gui/widgets/message_box.h"

namespace editor {

namespace {
// Why a dropped file is no figure, as the user is told.
QString refusal(const DroppedFile& file) {
    switch (file.problem) {
        case DropProblem::no_file:
            return QStringLiteral("図のファイルが見つかりません  ");
        case DropProblem::too_large:
            return QStringLiteral("ファイルが大きすぎるため図にできません  ");
        case DropProblem::unreadable:
        case DropProblem::none:
            break;
    }
    return QStringLiteral("図のファイルを読み込めません  ");
}

bool claims_oversized_picture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() && !practice::figure_dimensions_acceptable(size);
}
}  // namespace

void QuestionEditor::figure_drop(const QList<QUrl>& urls) {
    if (form_.browsing()) {
        ui::inform(this, QStringLiteral("図を登録できません  "), ui::title_confirm);
        return;
    }
    // A file that is no usable picture is refused before anything is asked, and changes nothing:
    // a picture dropped earlier stays the one that will be stored.
    const DroppedFile file = read_dropped_file(urls);
    if (file.problem != DropProblem::none) {
        ui::inform(this, refusal(file), ui::title_confirm);
        return;
    }
    const QImage picture = practice::decode_figure(file.bytes);
    if (picture.isNull()) {
        ui::inform(this,
                   claims_oversized_picture(file.bytes) ? QStringLiteral("図が大きすぎるため登録できません  ")
                                                        : QStringLiteral("このファイルは図として読み込めません  "),
                   ui::title_confirm);
        return;
    }
    if (!ui::confirm(this, QStringLiteral("図を登録しますか？  "))) {
        return;
    }
    pending_picture_ = picture;
    figure_pending_ = true;
    show_pending_picture(picture);
}

QString QuestionEditor::choose_figure_on_desktop(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("図を選ぶ"), QString(),
                                        QStringLiteral("図 (*.jpg *.jpeg *.png *.gif *.bmp);;すべてのファイル (*)"));
}

void QuestionEditor::choose_figure_file() {
    const QString path = choose_figure ? choose_figure(this) : QString();
    if (path.isEmpty()) {
        return;
    }
    // The chosen file goes the way of a dropped one: the same checks, the same question.
    figure_drop({QUrl::fromLocalFile(path)});
}

void QuestionEditor::show_pending_picture(const QImage& picture) {
    // The picture takes its natural size from the target's corner; only the part inside the
    // form can be seen, so only that part is kept as a pixmap.
    QLabel* target = figurereg[0];
    const QPoint at = figurereg0_home_.topLeft();
    const QSize visible(std::min(picture.width(), width() - at.x()), std::min(picture.height(), height() - at.y()));
    target->setPixmap(QPixmap::fromImage(picture.copy(QRect(QPoint(0, 0), visible))));
    target->setGeometry(QRect(at, picture.size()));
    target->raise();
}

void QuestionEditor::clear_pending_picture() {
    pending_picture_ = QImage();
    figurereg[0]->clear();
    figurereg[0]->setGeometry(figurereg0_home_);
}

void QuestionEditor::store_figure() {
    // The picture is stored as the figure window reads it, written afresh from the decoded
    // picture in memory: no working file, and never bytes the picture reader did not accept.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pending_picture_.save(&buffer, "PNG")) {
        throw std::runtime_error("the figure could not be encoded");
    }
    application_.session().question_rs->set_value(data::field::figure, bytes);
}

void QuestionEditor::show_stored_figure() {
    if (application_.session().question_rs->value(data::field::figure).toByteArray().isEmpty()) {
        return;
    }
    application_.show_figure_window();
}

}  // namespace editor

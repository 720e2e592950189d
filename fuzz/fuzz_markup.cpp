// The question text mark-up: any stored text is worked out without a fault, and what comes out
// is consistent: every emphasis lies inside the shown text, in order, without overlaps.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "core/common/markup.h"

namespace {

void check_spans(const practice::RenderedText& shown) {
    for (const auto* spans : {&shown.blanks, &shown.underlines}) {
        int end = 0;
        for (const practice::TextSpan& span : *spans) {
            if (span.start < end || span.length <= 0 || span.start + span.length > shown.text.size()) {
                std::abort();
            }
            end = span.start + span.length;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const practice::RenderedText shown = practice::render_markup(source);
    check_spans(shown);
    if (shown.text.size() > source.size()) {
        std::abort();  // the mark-up only ever takes characters away
    }
    // A small limit, so that short inputs reach the cut too.
    const practice::RenderedText cut = practice::cut_to_length(shown, int(size % 64));
    check_spans(cut);
    return 0;
}

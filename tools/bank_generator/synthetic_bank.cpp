/*
 * Generates a made-up question bank from a generator seeded with the options' seed, so equal
 * options give an identical bank. synthetic_bank walks the subject tables on the form and, for
 * each question, draws the text through question_text, which is made of phrase calls, then the
 * choices, the correct answer and, by chance, a JPEG figure from figure. Every value comes from
 * the one generator in a fixed order of calls, so adding or reordering a draw changes all later
 * questions for the same seed.
 */
#include "tools/bank_generator/synthetic_bank.h"

#include <QBuffer>
#include <algorithm>
#include <QImage>
#include <QRandomGenerator>

#include "core/data/schema.h"

namespace tools {

namespace {

const QStringList words{
    "航空機",   "機長",     "高度",     "速度",     "気圧",     "前線",     "積乱雲",   "着氷",
    "滑走路",   "進入",     "管制",     "無線",     "周波数",   "方位",     "偏流",     "燃料",
    "重量",     "重心",     "揚力",     "抗力",     "推力",     "失速",     "旋回",     "上昇",
    "降下",     "巡航",     "視程",     "雲底",     "乱気流",   "逆転層",   "の",       "は",
    "が",       "を",       "に",       "で",       "と",       "より",     "について", "における",
    "ＶＯＲ",   "ＩＬＳ",   "ＤＭＥ",   "QNH",      "FL350",    "250 kt",   "3,000 ft", "15 °C",
};

// Appends whole words until the text reaches at least `characters`, so it can overrun by up to one
// word plus a mark; about one word in nine is followed by a comma or a full stop, chosen evenly.
QString phrase(QRandomGenerator& random, int characters) {
    QString text;
    while (text.size() < characters) {
        text += words[int(random.bounded(qint64(words.size())))];
        if (random.bounded(9) == 0) {
            text += random.bounded(2) ? "、" : "。";
        }
    }
    return text;
}

QString question_text(QRandomGenerator& random, bool long_text) {
    // The base text is 30 to 119 characters long, since bounded(90) returns 0 to 89.
    QString text = phrase(random, 30 + int(random.bounded(90)));
    // Mark-up: blanks in some questions, an underlined passage in others, never both.
    switch (random.bounded(4)) {
        case 0:
            text += "(ア)" + phrase(random, 10) + "(イ)" + phrase(random, 8);
            break;
        case 1:
            text += "[" + phrase(random, 12) + "]" + phrase(random, 6);
            break;
        default:
            break;
    }
    if (long_text) {
        // A long question adds four paragraphs of 300 to 499 characters each.
        for (int p = 0; p < 4; ++p) {
            text += "\n" + phrase(random, 300 + int(random.bounded(200)));
        }
    }
    return text + "正しいものはどれか。";
}

// A JPEG picture of a few shapes, padded with comment segments to exactly `bytes` when that is
// more than the picture needs.
QByteArray figure(QRandomGenerator& random, int bytes) {
    QImage image(320, 240, QImage::Format_RGB32);
    const QRgb base = random.generate() | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A diagonal pattern over the base colour, with random noise in bits 8 to 11 of each
            // pixel.
            line[x] = base ^ QRgb((x * 7 + y * 3) & 0xFF) ^ (random.bounded(16) << 8);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    buffer.close();
    QByteArray padding;
    // Each comment segment costs 4 header bytes plus its payload, and its length field counts
    // itself (payload + 2), so a payload of at most 65533 keeps that field within 65535. With
    // 70000 bytes missing: 65537, then 4463 bytes of segments. When 1 to 4 bytes are missing, or
    // the picture is already larger than `bytes`, no padding is added.
    qsizetype missing = bytes - jpeg.size();
    while (missing > 4) {
        const int chunk = int(std::min<qsizetype>(missing - 4, 65533));
        padding += char(0xFF);
        padding += char(0xFE);  // COM
        padding += char((chunk + 2) >> 8);
        padding += char((chunk + 2) & 0xFF);
        padding += QByteArray(chunk, 'x');
        missing -= chunk + 4;
    }
    jpeg.insert(2, padding);  // right after the start-of-image marker
    return jpeg;
}

}  // namespace

std::vector<data::BankSubject> synthetic_bank(const SyntheticBankOptions& options) {
    QRandomGenerator random(options.seed);
    // True with probability `share`: a share of 0 or below never fires, 1 or above always does.
    const auto chance = [&](double share) { return random.generateDouble() < share; };
    std::vector<data::BankSubject> bank;
    int subject_index = 0;
    for (const QString& table : data::subject_tables_on_form()) {
        data::BankSubject subject;
        subject.table_name = table;
        subject.source_file = "synthetic";
        subject.questions.reserve(size_t(options.questions_per_subject));
        ++subject_index;
        for (int n = 1; n <= options.questions_per_subject; ++n) {
            data::BankQuestion q;
            q.number = n;
            // Subject 2, question 7 gives "200007"; the numbers stay distinct while each subject
            // holds fewer than 100000 questions.
            q.example_number = QString::number(subject_index * 100000 + n);
            q.text = question_text(random, chance(options.long_text_share));
            const int choices = chance(options.four_choice_share) ? 4 : 5;
            for (int k = 0; k < choices; ++k) {
                q.choices[k] = phrase(random, 6 + int(random.bounded(34)));
            }
            // Drawn from 1 to the number of choices, so a four-choice question never has answer 5.
            q.correct = 1 + int(random.bounded(choices));
            q.fixed_pitch = chance(options.fixed_pitch_share);
            if (chance(options.figure_share)) {
                q.figure_file = QString("figure_%1_%2.jpg").arg(subject_index).arg(n);
                q.figure = figure(random, options.figure_kib * 1024);
            }
            subject.questions.push_back(std::move(q));
        }
        bank.push_back(std::move(subject));
    }
    return bank;
}

}  // namespace tools

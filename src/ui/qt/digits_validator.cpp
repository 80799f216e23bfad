#include "ui/qt/digits_validator.h"

#include <algorithm>

namespace {

bool all_digits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

DigitsValidator::DigitsValidator(QObject* parent) : QValidator(parent) {}

QValidator::State DigitsValidator::validate(QString& input, int& pos) const {
    if (all_digits(input)) {
        accepted = input;
        return Acceptable;
    }
    // An edit replaces one stretch of the old text, so what the old and new
    // texts share at both ends is kept and the rest is what came in.
    const qsizetype limit = std::min(accepted.size(), input.size());
    qsizetype prefix = 0;
    while (prefix < limit && accepted[prefix] == input[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix &&
           accepted[accepted.size() - 1 - suffix] == input[input.size() - 1 - suffix]) {
        ++suffix;
    }
    const QString inserted = input.mid(prefix, input.size() - prefix - suffix).trimmed();
    if (!all_digits(inserted)) return Invalid;
    input = input.left(prefix) + inserted + input.right(suffix);
    pos = static_cast<int>(prefix + inserted.size());
    accepted = input;
    return Acceptable;
}

// The color dialog: Qt's own, so that it looks the same on every desktop and
// can be driven by tests.
#include <QApplication>
#include <QColorDialog>

#include "ui/toolkit.h"

namespace {

QColor color_of(std::int64_t packed) {
    return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                  static_cast<int>((packed >> 16) & 0xFF));
}

std::int64_t packed_of(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}  // namespace

std::int64_t show_color_dialog(std::int64_t initial, std::array<std::int64_t, 16>& custom) {
    // Qt keeps its own custom colors, loaded from a settings file shared by
    // every Qt program; ours replace all of them before each opening.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, color_of(custom[static_cast<std::size_t>(i)]));
    }
    QWidget* owner = QApplication::activeWindow();
    QColorDialog dialog(color_of(initial), owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        custom[static_cast<std::size_t>(i)] = packed_of(QColorDialog::customColor(i));
    }
    return chosen ? packed_of(dialog.selectedColor()) : -1;
}

// Qt's color dialog keeps custom colors of its own; the program's table must
// be what the user sees, and what the user defines must last the run.
#include <QColorDialog>

#include "color/channel_handlers.h"
#include "color/palette.h"
#include "color/text_rules.h"
#include "support/app_fixture.h"

namespace {

using QtColorDialog = AppTest;

TEST_F(QtColorDialog, ACustomColorDefinedInOneOpeningIsOfferedInTheNext) {
    custom_colors.fill(0);
    Modal first;
    // The user defines a custom color of their own in this opening.
    answer_next_modal(first, false, {},
                      [] { QColorDialog::setCustomColor(3, QColor(200, 100, 50)); });
    choose_from_palette();
    EXPECT_EQ(first.custom[3], 0);

    apply_hex_text(hex_form(40, 50, 60));
    Modal second;
    answer_next_modal(second, false);
    choose_from_palette();
    EXPECT_EQ(second.custom[0], 0x3C3228);
    EXPECT_EQ(second.custom[3], 0x3264C8);
}

TEST_F(QtColorDialog, CustomColorsSavedByOtherQtProgramsAreNotShown) {
    // Another Qt program's saved custom colors take effect in Qt's table
    // the first time it is read; Tintora's own table must win.
    QColorDialog::setCustomColor(5, QColor(1, 2, 3));
    custom_colors.fill(0);
    Modal seen;
    answer_next_modal(seen, false);
    choose_from_palette();
    EXPECT_EQ(seen.custom[5], 0);
}

}  // namespace

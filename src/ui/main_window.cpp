/*
 * Builds the Qt main window. load_font fills the font slots first. build_main_window then opens a
 * fixed-size window centred on the primary screen, adds a menu bar whose items raise menu events,
 * and places each control at fixed pixel positions below the bar, storing each handle in the
 * globals the rest of the program reads. watch_controls runs last, once every handle is set.
 * destroy_main_window deletes the window, and its children with it, then nulls each handle.
 */
#include <limits>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/digits_validator.h"
#include "ui/events.h"
#include "ui/preview_canvas.h"

QWidget* main_window = nullptr;
PreviewCanvas* preview_canvas = nullptr;
QSlider* red_slider = nullptr;
QSlider* green_slider = nullptr;
QSlider* blue_slider = nullptr;
QLineEdit* red_field = nullptr;
QLineEdit* green_field = nullptr;
QLineEdit* blue_field = nullptr;
QLineEdit* hex_field = nullptr;
QPushButton* palette_button = nullptr;
QLabel* hex_label = nullptr;
QLabel* red_label = nullptr;
QLabel* green_label = nullptr;
QLabel* blue_label = nullptr;
QGroupBox* convert_frame = nullptr;
QGroupBox* pick_frame = nullptr;
QPushButton* pick_button = nullptr;
QLabel* stop_hint_label = nullptr;
QLabel* hover_hint_label = nullptr;

// Indexed by FontSlot: FONT_BUTTON is slot 0, FONT_CHANNEL slot 1.
std::array<QFont, 2> fonts;

namespace {

// Where the controls stand: the area under the menu bar.
QWidget* controls_area = nullptr;

// Only Arial Black gets a substitute; any other unmatched face is left to Qt's own matching.
void load_face(QFont& font, const char* face) {
    font.setFamily(QString::fromLatin1(face));
    // "Arial" resolves through fontconfig to its metric twin, Liberation
    // Sans. "Arial Black" has no free twin; the heaviest Liberation Sans is
    // the nearest look.
    if (QFontInfo(font).family() != font.family() && qstrcmp(face, "Arial Black") == 0) {
        font.setFamily(QStringLiteral("Liberation Sans"));
        font.setWeight(QFont::Black);
    }
}

// Clamping the size to the screen keeps a larger window at the screen's edge: on a screen 1920
// wide at x 0, an outer width of 580 gives x = 670, and one of 2500 gives x = 0.
QPoint centred_position(QSize outer) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + (screen.width() - std::min(outer.width(), screen.width())) / 2,
            screen.y() + (screen.height() - std::min(outer.height(), screen.height())) / 2};
}

// The frame a window manager puts around the window is known only once it
// has mapped the window; until then it is taken as the inner size alone.
void centre_main_window() {
    QWindow* window = main_window->windowHandle();
    QElapsedTimer waited;
    waited.start();
    // Waits in slices of at most 10 ms until the window is exposed or a second has passed; with no
    // native window the wait is skipped.
    while (window && !window->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    // The frame may have added to the outer size, so the centre is worked out again.
    const QPoint target = centred_position(main_window->frameGeometry().size());
    if (main_window->pos() != target) main_window->move(target);
}

// controls_area is the last constructor argument and the parent of each control, so it must exist
// first; show is needed because children added to a shown window stay hidden.
template <typename Control, typename... Args>
Control* create(int x, int y, int width, int height, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., controls_area);
    control->setGeometry(x, y, width, height);
    control->show();
    return control;
}

QSlider* create_slider(int y) {
    auto* slider = create<QSlider>(230, y, 175, 20, Qt::Horizontal);
    slider->setRange(0, 255);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    return slider;
}

QLineEdit* create_field(int x, int y, int width) {
    auto* field = create<QLineEdit>(x, y, width, 20);
    // Lifts Qt's default limit of 32767 characters so long pasted text is kept whole.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

QLabel* create_label(int x, int y, int width, int height, const char* text) {
    auto* label = create<QLabel>(x, y, width, height, QString::fromLatin1(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QLabel* create_channel_label(int y, const char* text, QColor background) {
    // Each letter fills a 20-pixel square left of its field at x 190, in near-white on its
    // channel's color.
    QLabel* label = create_label(165, y, 20, 20, text);
    set_control_color(label, LABEL_TEXT_COLOR, QColor(253, 253, 253));
    set_control_color(label, LABEL_BACKGROUND_COLOR, background);
    set_control_font(label, FONT_CHANNEL);
    return label;
}

void add_menu_item(QMenu* menu, const char* text, MenuId id) {
    QAction* item = menu->addAction(QString::fromLatin1(text));
    // The menu id itself becomes the event's source.
    QObject::connect(item, &QAction::triggered, [id] { raise_event(EVENT_MENU, id, DETAIL_NONE); });
}

void build_menu_bar(QVBoxLayout* layout) {
    auto* menu_bar = new QMenuBar(main_window);
    // A non-native bar stays inside the window even where the desktop has a global menu bar.
    menu_bar->setNativeMenuBar(false);
    QMenu* menu = menu_bar->addMenu(QStringLiteral("Menu"));
    add_menu_item(menu, "Exit", MENU_EXIT);
    QMenu* help = menu_bar->addMenu(QStringLiteral("Help"));
    add_menu_item(help, "Help", MENU_HELP);
    add_menu_item(help, "Stop picking", MENU_STOP_PICKING);
    layout->setMenuBar(menu_bar);
}

// What a screen reader says for each control; the labels beside the fields
// and sliders are single letters, so every control gets a name of its own.
void name_for_screen_readers() {
    const std::pair<QWidget*, const char*> names[] = {
        {preview_canvas, "Preview"},     {red_slider, "Red channel"},
        {green_slider, "Green channel"}, {blue_slider, "Blue channel"},
        {red_field, "Red value"},        {green_field, "Green value"},
        {blue_field, "Blue value"},      {hex_field, "Hex color"},
        {palette_button, "Color Palet"}, {pick_button, "Start Picking"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromLatin1(name));
    // The descriptions give what each field accepts: 0 to 255 for a channel, #RRGGBB for hex.
    preview_canvas->setAccessibleDescription(QStringLiteral("The current color"));
    for (QLineEdit* field : {red_field, green_field, blue_field}) {
        field->setAccessibleDescription(QStringLiteral("0 to 255"));
    }
    hex_field->setAccessibleDescription(QStringLiteral("#RRGGBB"));
}

}  // namespace

void load_font(FontSlot slot, const char* face, int points) {
    QFont font;
    load_face(font, face);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At the screen's logical DPI, or 96 without a screen, 10 points is 10 * 96 / 72 = 13.3,
    // rounded to 13 pixels.
    font.setPixelSize(qRound(points * dpi / 72.0));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Keeps the Black weight that load_face chose for its Arial Black substitute; every other font
    // is set to Normal.
    if (font.weight() != QFont::Black) font.setWeight(QFont::Normal);
    fonts[slot] = font;
}

void build_main_window(int x, int y, int width, int height) {
    // These hints leave out the maximize button, and the fixed size stops any resizing.
    main_window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                           Qt::WindowCloseButtonHint);
    main_window->setFixedSize(width, height);
    main_window->move(x, y);
    // Before mapping, the frame counts as the inner size alone, so this is a first guess that
    // centre_main_window corrects.
    main_window->move(centred_position(main_window->frameGeometry().size()));
    // Holding the focus itself keeps Qt from handing it to the first control
    // when the window is activated: no control has it until the user chooses.
    main_window->setFocus();
    main_window->show();
    main_window->activateWindow();
    centre_main_window();

    auto* layout = new QVBoxLayout(main_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_menu_bar(layout);
    controls_area = new QWidget(main_window);
    layout->addWidget(controls_area);
    controls_area->show();

    preview_canvas = new PreviewCanvas(controls_area, 140, 105);
    preview_canvas->move(20, 25);
    preview_canvas->show();
    red_slider = create_slider(25);
    green_slider = create_slider(50);
    blue_slider = create_slider(75);
    red_field = create_field(190, 25, 35);
    green_field = create_field(190, 50, 35);
    blue_field = create_field(190, 75, 35);
    for (QLineEdit* field : {red_field, green_field, blue_field}) {
        // Only the channel fields get the digits validator; the hex field takes any text.
        field->setValidator(new DigitsValidator(field));
    }
    hex_field = create_field(200, 105, 80);

    palette_button = create<QPushButton>(295, 105, 110, 25, QStringLiteral("Color Palet"));
    set_control_font(palette_button, FONT_BUTTON);
    hex_label = create_label(165, 107, 30, 20, "HEX:");
    red_label = create_channel_label(25, "R:", QColor(255, 0, 0));
    green_label = create_channel_label(50, "G:", QColor(0, 128, 0));
    blue_label = create_channel_label(75, "B:", QColor(0, 0, 255));

    // The convert frame is created after the controls it surrounds and so ends beneath them; the
    // pick frame, created before its button and hints, lies above them.
    convert_frame = create<QGroupBox>(5, 5, 410, 135, QStringLiteral("RGB to HEX and back"));
    pick_frame = create<QGroupBox>(420, 5, 145, 135, QStringLiteral("Pick color from desktop"));
    // A frame is drawn around controls, never in their way.
    convert_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    pick_frame->setAttribute(Qt::WA_TransparentForMouseEvents);

    pick_button = create<QPushButton>(430, 25, 125, 25, QStringLiteral("Start Picking"));
    stop_hint_label = create_label(430, 55, 120, 20, "Press S key to stop");
    hover_hint_label =
        create_label(430, 80, 125, 45, "When picking, only hover, dont click anywhere");
    set_control_color(hover_hint_label, LABEL_TEXT_COLOR, QColor(128, 0, 0));

    name_for_screen_readers();

    // Controls created earlier lie above those created later.
    const QObjectList created = controls_area->children();
    // created is a copy because lower reorders the children list; lowering in creation order
    // leaves preview_canvas on top and hover_hint_label, lowered last, at the bottom.
    for (QObject* child : created) {
        if (auto* widget = qobject_cast<QWidget*>(child)) widget->lower();
    }
    // Comes last because it reads every handle and filters main_window's events.
    watch_controls();
}

void destroy_main_window() {
    // Qt parents own their children, so this deletes the menu bar, controls_area and every
    // control; nulling the handles afterwards leaves none pointing at a deleted widget.
    delete main_window;
    main_window = nullptr;
    controls_area = nullptr;
    preview_canvas = nullptr;
    red_slider = green_slider = blue_slider = nullptr;
    red_field = green_field = blue_field = hex_field = nullptr;
    palette_button = pick_button = nullptr;
    hex_label = red_label = green_label = blue_label = nullptr;
    stop_hint_label = hover_hint_label = nullptr;
    convert_frame = pick_frame = nullptr;
}

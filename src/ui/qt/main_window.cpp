#include <limits>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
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
#include "ui/events.h"
#include "ui/qt/digits_validator.h"
#include "ui/qt/preview_canvas.h"
#include "ui/qt/qt_controls.h"

std::array<QFont, 2> fonts;

namespace {

// Where the controls stand: the area under the menu bar.
QWidget* controls_area = nullptr;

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

QPoint centred_position(QSize outer) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + (screen.width() - std::min(outer.width(), screen.width())) / 2,
            screen.y() + (screen.height() - std::min(outer.height(), screen.height())) / 2};
}

void move_to_centre(QWidget* window) {
    const QPoint target = centred_position(window->frameGeometry().size());
    if (window->pos() != target) window->move(target);
}

// Centres the window on its first exposure, for a window manager too busy
// to map it while start-up waited.
class CentreWhenExposed : public QObject {
  public:
    explicit CentreWhenExposed(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            move_to_centre(window_);
            deleteLater();
        }
        return false;
    }

  private:
    QWidget* window_;
};

// The frame a window manager puts around the window is known only once it
// has mapped the window; until then it is taken as the inner size alone.
void centre_window(QWidget* window) {
    QWindow* handle = window->windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (handle && !handle->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    if (handle && !handle->isExposed()) {
        handle->installEventFilter(new CentreWhenExposed(window));
    }
    move_to_centre(window);
}

template <typename Widget, typename... Args>
Widget* create(int x, int y, int width, int height, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., controls_area);
    widget->setGeometry(x, y, width, height);
    widget->show();
    return widget;
}

Control create_slider(int y) {
    auto* slider = create<QSlider>(230, y, 175, 20, Qt::Horizontal);
    slider->setRange(0, 255);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    return control_of(slider);
}

Control create_field(int x, int y, int width) {
    auto* field = create<QLineEdit>(x, y, width, 20);
    field->setMaxLength(std::numeric_limits<int>::max());
    return control_of(field);
}

Control create_label(int x, int y, int width, int height, const char* text) {
    auto* label = create<QLabel>(x, y, width, height, QString::fromLatin1(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return control_of(label);
}

Control create_channel_label(int y, const char* text, std::uint32_t background) {
    const Control label = create_label(165, y, 20, 20, text);
    set_control_color(label, LABEL_TEXT_COLOR, 0xFDFDFD);
    set_control_color(label, LABEL_BACKGROUND_COLOR, background);
    set_control_font(label, FONT_CHANNEL);
    return label;
}

Control create_button(int x, int y, int width, int height, const char* text) {
    return control_of(create<QPushButton>(x, y, width, height, QString::fromLatin1(text)));
}

// A frame is drawn around controls, never in their way.
Control create_frame(int x, int y, int width, int height, const char* text) {
    auto* frame = create<QGroupBox>(x, y, width, height, QString::fromLatin1(text));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return control_of(frame);
}

void add_menu_item(QMenu* menu, const char* text, MenuId id) {
    QAction* item = menu->addAction(QString::fromLatin1(text));
    QObject::connect(item, &QAction::triggered, [id] { raise_event(EVENT_MENU, id, DETAIL_NONE); });
}

void build_menu_bar(QWidget* window, QVBoxLayout* layout) {
    auto* menu_bar = new QMenuBar(window);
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
    const std::pair<Control, const char*> names[] = {
        {preview_canvas, "Preview"},     {red_slider, "Red channel"},
        {green_slider, "Green channel"}, {blue_slider, "Blue channel"},
        {red_field, "Red value"},        {green_field, "Green value"},
        {blue_field, "Blue value"},      {hex_field, "Hex color"},
        {palette_button, "Color Palet"}, {pick_button, "Start Picking"},
    };
    for (const auto& [control, name] : names)
        widget_of(control)->setAccessibleName(QString::fromLatin1(name));
    for (Control field : {red_field, green_field, blue_field}) {
        widget_of(field)->setAccessibleDescription(QStringLiteral("0 to 255"));
    }
    widget_of(hex_field)->setAccessibleDescription(QStringLiteral("#RRGGBB"));
    // Each label labels the field beside it (the label-for relation). The
    // labels have no mnemonic, so nothing on screen changes.
    for (const auto& [label, field] : labelled_fields())
        label_of(label)->setBuddy(widget_of(field));
}

}  // namespace

void load_font(FontSlot slot, const char* face, int points) {
    QFont font;
    load_face(font, face);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPixelSize(qRound(points * dpi / 72.0));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (font.weight() != QFont::Black) font.setWeight(QFont::Normal);
    fonts[slot] = font;
}

void build_main_window(int x, int y, int width, int height) {
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint);
    main_window = control_of(window);
    window->setFixedSize(width, height);
    window->move(x, y);
    window->move(centred_position(window->frameGeometry().size()));
    // Holding the focus itself keeps Qt from handing it to the first control
    // when the window is activated: no control has it until the user chooses.
    window->setFocus();
    window->show();
    window->activateWindow();
    centre_window(window);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_menu_bar(window, layout);
    controls_area = new QWidget(window);
    layout->addWidget(controls_area);
    controls_area->show();

    auto* canvas = new PreviewCanvas(controls_area, 140, 105);
    canvas->move(20, 25);
    canvas->show();
    preview_canvas = control_of(canvas);
    red_slider = create_slider(25);
    green_slider = create_slider(50);
    blue_slider = create_slider(75);
    red_field = create_field(190, 25, 35);
    green_field = create_field(190, 50, 35);
    blue_field = create_field(190, 75, 35);
    for (Control field : {red_field, green_field, blue_field}) {
        field_of(field)->setValidator(new DigitsValidator(widget_of(field)));
    }
    hex_field = create_field(200, 105, 80);

    palette_button = create_button(295, 105, 110, 25, "Color Palet");
    set_control_font(palette_button, FONT_BUTTON);
    hex_label = create_label(165, 107, 30, 20, "HEX:");
    red_label = create_channel_label(25, "R:", 0x0000FF);
    green_label = create_channel_label(50, "G:", 0x008000);
    blue_label = create_channel_label(75, "B:", 0xFF0000);

    convert_frame = create_frame(5, 5, 410, 135, "RGB to HEX and back");
    pick_frame = create_frame(420, 5, 145, 135, "Pick color from desktop");

    pick_button = create_button(430, 25, 125, 25, "Start Picking");
    stop_hint_label = create_label(430, 55, 120, 20, "Press S key to stop");
    hover_hint_label =
        create_label(430, 80, 125, 45, "When picking, only hover, dont click anywhere");
    set_control_color(hover_hint_label, LABEL_TEXT_COLOR, 0x000080);

    name_for_screen_readers();

    // Controls created earlier lie above those created later.
    const QObjectList created = controls_area->children();
    for (QObject* child : created) {
        if (auto* widget = qobject_cast<QWidget*>(child)) widget->lower();
    }
    watch_controls();
}

void destroy_main_window() {
    delete widget_of(main_window);
    controls_area = nullptr;
    forget_controls();
}

// A drawing area backed by an off-screen image of its own size, shown as it is.
#pragma once

#include <QImage>
#include <QWidget>

class PreviewCanvas : public QWidget {
  public:
    PreviewCanvas(QWidget* parent, int width, int height);

    QImage image;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

#ifndef MYPUSHBUTTON_H
#define MYPUSHBUTTON_H

#include <QPushButton>

// A push button drawn as a filled ellipse with its text (and icon) centred in it. The outline
// and text colour tell three looks apart: disabled, normal, and pointer over the button.
class MyPushButton : public QPushButton {
public:
    explicit MyPushButton(QWidget* parent = nullptr);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hover = false;
    int textWidth = 0;
    int textHeight = 0;
};

#endif  // MYPUSHBUTTON_H

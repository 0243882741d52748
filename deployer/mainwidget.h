#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include <QCheckBox>
#include <QFileInfoList>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

class Ui_MainWidget;

// The deployer's only window: frameless and translucent, with its own caption row. It lists the
// Adobe Illustrator installations that the Start Menu knows, one check box each, and copies the
// matching plug-in build into every checked installation when Deploy is pressed.
class MainWidget : public QWidget {
    Q_OBJECT

public:
    explicit MainWidget(QWidget* parent = nullptr);
    ~MainWidget() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_gTimer_timeout();
    void on_windowTitleChanged(QString str);
    void on_deploy_clicked();

private:
    // The window's normal title, shown whenever no status is.
    static constexpr char windowCaption[] = "Tarnis AI aip Deploy";

    // Where the pointer is over the window: a 3 x 3 grid of edges and corners around the body,
    // plus the caption strip by which the window is dragged.
    enum FrameRegion {
        TopLeft,
        Top,
        TopRight,
        Left,
        Body,
        Right,
        BottomLeft,
        Bottom,
        BottomRight,
        Caption,
    };

    void updateHoverRegion(int x, int y);
    QFileInfoList scanIllustratorLinks();
    QString pluginPath(QString linkPath);
    static void delayMs(int msec);

    Ui_MainWidget* ui;
    QTimer gTimer;
    int bgRed = 128;
    int bgGreen = 128;
    int bgBlue = 128;
    QFileInfoList lnkInfoList;
    QList<QCheckBox*> checkBoxList;
    FrameRegion hoverRegion = Body;
    FrameRegion pressRegion = Body;
    QPoint pressPos;
    bool pressed = false;
};

#endif  // MAINWIDGET_H

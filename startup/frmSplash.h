#pragma once

#include "Form.h"

#include <QElapsedTimer>

class QFrame;
class QLabel;
class QProgressBar;

// The splash window shown while the program starts: the program's name, version and a progress bar that
// Module1::Main fills. Nothing in it takes input.
class frmSplash : public Form {
    Q_OBJECT
public:
    // Once shown, waits until the window system has put the window on screen, so that what is painted from
    // now on is seen while start-up runs without an event loop. Only events of the window system that are not
    // user input are handled meanwhile. From then on `loading` is painted by ShowProgress only, until full.
    void WaitUntilOnScreen();
    // Sets `loading` to value and paints it at once when its filled part has grown since it was last painted
    // here and a screen frame has passed (or it is full), so the fill is seen growing without an event loop
    // and without paints the screen would never show. The progress bar takes the value only then, and when
    // full: at each new value QProgressBar works out its fill again, which for a thousand steps costs more
    // than the pause between them.
    void ShowProgress(int value);

    QWidget* Frame1 = nullptr;
    QLabel* Picture1 = nullptr;
    QProgressBar* loading = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label4 = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;

private:
    int FrameMs() const;

    int paintedFill_ = 0;
    QElapsedTimer sincePaint_;
};

#pragma once

class QWidget;

namespace WindowRoles {
// Makes every window of the program that Qt knows only as a plain widget speak to assistive technology as a
// window: a dialog when it belongs to another window, keeps input from the others or is marked so, else a
// frame. Without it such a window is a "filler", which screen readers do not announce as a window at all.
// Installed once; Form::Load() calls it before any window is built.
void Install();

// Marks a window that is a dialog though it has no owner and keeps no input from the others (the button
// dialogs, which stand beside User ToolBar).
void MarkDialog(QWidget* window);

// Whether assistive technology is told that window is a dialog (else a frame).
bool IsDialog(const QWidget* window);
} // namespace WindowRoles

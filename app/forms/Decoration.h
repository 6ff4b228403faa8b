#pragma once

class QWidget;

namespace Decoration {
// Marks a widget that only decorates, such as a picture that does nothing when clicked: it takes no focus and
// assistive technology skips it (it reports itself as not showing), so a screen reader does not announce a
// nameless image.
void Mark(QWidget* widget);

// Whether `widget` was marked.
bool IsMarked(const QWidget* widget);
} // namespace Decoration

/*
 * Search line for the channel list that keeps its navigation keys for itself. During
 * ShortcutOverride, event() claims Escape, Up, Down, PageUp and PageDown so that window shortcuts
 * do not take them; keyPressEvent then turns those keys and Enter into signals instead of edits.
 */
#include "app/searchfield.h"

#include <QKeyEvent>

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(tr("Search channels"));
    setClearButtonEnabled(true);
    setMaxLength(200);
}

bool SearchField::event(QEvent *event)
{
    // Escape would otherwise be taken as a shortcut before it gets here.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SearchField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up: emit highlightMoved(-1); return;
    case Qt::Key_Down: emit highlightMoved(1); return;
    // Page keys move the highlight seven results at a time.
    case Qt::Key_PageUp: emit highlightMoved(-7); return;
    case Qt::Key_PageDown: emit highlightMoved(7); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit accepted(); return;
    case Qt::Key_Escape: emit closed(); return;
    // Every other key edits the text as usual.
    default: QLineEdit::keyPressEvent(event);
    }
}

#include "system/typeahead.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

TypeAhead::TypeAhead(QComboBox *combo)
    : QObject(combo)
    , m_combo(combo)
{
    combo->installEventFilter(this);
}

bool TypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_combo || event->type() != QEvent::KeyPress || m_combo->isEditable())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (!m_sinceLast.isValid() || m_sinceLast.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceLast.start();
    // A leading space still opens the list, as the toolkit does.
    if (m_typed.isEmpty() && text == QStringLiteral(" "))
        return false;
    m_typed += text;
    const int found = m_combo->findText(m_typed, Qt::MatchStartsWith);
    if (found >= 0)
        m_combo->setCurrentIndex(found);
    return true;
}

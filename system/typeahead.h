#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QComboBox;

// Type-ahead for a closed list selector: the letters typed in quick
// succession, spaces included, pick the first item that starts with them
// (case ignored). The toolkit's own search opens the list on a space, which
// makes names like "Group 12" impossible to type with thousands of items.
class TypeAhead : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the selector, which owns it.
    explicit TypeAhead(QComboBox *combo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_combo;
    QString m_typed;
    QElapsedTimer m_sinceLast;
};

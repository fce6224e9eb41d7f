#pragma once

#include <QLineEdit>

// The search line over the channel panel's title. Its own keys: Up/Down
// move the highlight among the results, Enter plays, Escape closes.
class SearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchField(QWidget *parent = nullptr);

signals:
    void highlightMoved(int steps);
    void accepted();
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
};

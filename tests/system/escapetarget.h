#pragma once

#include <QObject>

// Stands in for the main window: counts the calls the keyboard hook makes
// on it by name.
class EscapeTarget : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    Q_INVOKABLE void escaped() { ++calls; }
};

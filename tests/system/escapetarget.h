#pragma once

#include <QObject>

// Stands in for the main window: counts the escaped() calls the keyboard
// hook makes on it, in a counter of its own or in one that outlives it.
class EscapeWindow : public QObject
{
public:
    explicit EscapeWindow(int *counter = nullptr)
        : m_counter(counter ? counter : &calls)
    {
    }
    void escaped() { ++*m_counter; }
    int calls = 0;

private:
    int *m_counter;
};

#pragma once

#include "TestEnvironment.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Form1;
class MainWindow;

// The real window (MainWindow with its Form1 and menu bar) in one test's
// world, its output folder an empty temporary folder of its own.
class WindowFixture
{
public:
    // `prepare` readies the world (an encoder in the application folder,
    // stored options) before the window is built, so its start-up sees it.
    explicit WindowFixture(const std::function<void(const TestEnvironment&)>& prepare = {});
    ~WindowFixture();

    // Runs the menu command of that object name ("actionStart" ...).
    void trigger(const char* name) const;
    // The names of the files in the output folder, hidden ones too.
    QStringList files() const;

    TestEnvironment env;
    QTemporaryDir out;
    std::unique_ptr<MainWindow> window;
    Form1* form = nullptr;
};

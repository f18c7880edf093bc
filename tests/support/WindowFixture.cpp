/*
 * Builds the real window after the caller has prepared the world, then points its output at the
 * fixture's folder.
 */
#include "WindowFixture.h"

#include "app/Form1.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

WindowFixture::WindowFixture(const std::function<void(const TestEnvironment&)>& prepare)
{
    if (prepare)
        prepare(env);
    window = std::make_unique<MainWindow>();
    form = window->form();
    // The field gets a trailing slash, as file names follow it.
    form->Text2->setText(out.path() + u'/');
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::trigger(const char* name) const
{
    QAction* action = window->action(name);
    // A missing action fails the test and leaves only this function.
    QVERIFY2(action, name);
    action->trigger();
}

QStringList WindowFixture::files() const
{
    return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

#pragma once

#include <QString>

#include <functional>

class QWidget;

// "in Varnholt2021/08/31.Form1." + procedure + " ".
QString locationText(const QString& procedure);

// The full text of the procedure error report.
QString procedureErrorMessage(const QString& location, int statement, const QString& description,
                              const QString& supportAddress);

// Shows the report as a modal warning box titled "Application Error".
void ReportProcedureError(QWidget* owner, const QString& location, int statement,
                          const QString& description);

// Runs the numbered statements of one command handler. A statement that throws
// is reported with the handler's location and the statement's number, and the
// handler goes on with the next statement.
class GuardedHandler
{
public:
    GuardedHandler(QWidget* owner, const QString& procedure);

    // Runs one statement; true when it completed, false when it failed and was reported.
    bool run(int statement, const std::function<void()>& body);

    // Evaluates the test of a conditional whose branch is separate statements.
    // A failing test is reported and counts as passed.
    bool test(int statement, const std::function<bool()>& condition);

    const QString& location() const { return m_location; }

private:
    QWidget* m_owner;
    QString m_location;
};

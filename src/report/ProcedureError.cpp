/*
 * Builds the text of an error report, shows it in a warning box, and runs the numbered statements
 * of a handler so that a throw ends just that statement. run turns an exception into a description
 * and hands it, with the location fixed at construction, to ReportProcedureError; test goes
 * through run and so reports in the same way.
 */
#include "report/ProcedureError.h"

#include "util/StatementFailure.h"
#include "report/SupportInfo.h"
#include "platform/Platform.h"

#include <exception>

QString locationText(const QString& procedure)
{
    // The trailing space keeps the location apart from the "at line " that procedureErrorMessage
    // puts straight after it.
    return QStringLiteral("in Varnholt2021/08/31.Form1.") + procedure + u' ';
}

QString procedureErrorMessage(const QString& location, int statement, const QString& description,
                              const QString& supportAddress)
{
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ")
           + QString::number(statement) + QStringLiteral("\r\r")
           + QStringLiteral("Please email screenshot of this message to ") + supportAddress;
}

void ReportProcedureError(QWidget* owner, const QString& location, int statement,
                          const QString& description)
{
    platform().showWarning(owner, QStringLiteral("Application Error"),
                           procedureErrorMessage(location, statement, description,
                                                 supportAddress()));
}

GuardedHandler::GuardedHandler(QWidget* owner, const QString& procedure)
    : m_owner(owner), m_location(locationText(procedure))
{
}

bool GuardedHandler::run(int statement, const std::function<void()>& body)
{
    QString description;
    // Anything thrown that is neither of the two caught types passes on to the caller without a
    // report.
    try {
        body();
        return true;
    } catch (const StatementFailure& failure) {
        description = failure.description();
    } catch (const std::exception& failure) {
        description = QString::fromLocal8Bit(failure.what());
    }
    ReportProcedureError(m_owner, m_location, statement, description);
    return false;
}

bool GuardedHandler::test(int statement, const std::function<bool()>& condition)
{
    // A condition that throws never reaches the assignment in the lambda, so this starting value
    // is what a failed test returns.
    bool result = true;
    run(statement, [&] { result = condition(); });
    return result;
}

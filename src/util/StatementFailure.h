#pragma once

#include <QString>

#include <stdexcept>

// A failing statement: carries the description that the error report shows.
class StatementFailure : public std::runtime_error
{
public:
    explicit StatementFailure(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

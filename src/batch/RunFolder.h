#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace batch {

// A run's private folder for its temporary images: "Varnholt-<pid>-XXXXXX" in
// the temporary directory, mode 0700, so nobody else can plant or read the
// images. It is removed when the run ends, by removeOpenRunFolders() when the
// program ends in the middle of a run, and by removeOrphanedRunFolders() at a
// later start when the program that made it died without either.
class RunFolder
{
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString errorString() const { return m_folder.errorString(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Work that must be done before the folder goes when the program ends in
    // the middle of the run (removeOpenRunFolders): an image already made
    // and being checked is saved rather than lost.
    void setBeforeProgramEnd(std::function<void()> work);

private:
    QTemporaryDir m_folder;
};

// Removes the folders of the runs in progress, each after its work before
// the program ends; called just before the program ends.
void removeOpenRunFolders();

// Removes the run folders in `parent` (the temporary directory unless given)
// that belong to this user and whose program no longer runs.
void removeOrphanedRunFolders(const QString& parent = QString());

} // namespace batch

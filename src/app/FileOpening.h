#pragma once

#include "settings/FileHistory.h"

#include <QList>
#include <QObject>

class QMimeData;
class WindowControls;

// Files that come to the list otherwise than through its dialogs: dropped on
// it, or chosen in File ▸ Open Recent.

// The local files among dropped data, in order, each as Load Text or Load
// Table reads it: a table for a name ending in ".csv" or ".tsv", text for any
// other. Folders and remote addresses are left out.
QList<RecentFile> droppedFiles(const QMimeData* data);

// Opens the files in order: the lines of text files are added as Load Text
// adds them (files in a row as one addition); each table opens Load Table's
// dialog for it. A file that no longer exists is taken off the recent files
// with a message saying so.
void openFiles(WindowControls& form, const QList<RecentFile>& files);

// Takes files dropped on the list (install it on the list's viewport) and
// opens them once the drop has ended. Drops are refused while a run reads the list.
class ListDropFilter : public QObject
{
    Q_OBJECT

public:
    ListDropFilter(WindowControls& form, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowControls& m_form;
};

#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QListWidget;
class QSpinBox;

namespace check {

// File ▸ Check Codes…: what to hold against the list. Folders of images,
// single images and PDFs (sheets, scans) are added to a list; PDF pages are
// drawn at the resolution chosen. Check is enabled once something is listed.
class CheckDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CheckDialog(QWidget* parent = nullptr);

    QStringList paths() const;
    int dpi() const;
    // Whether the codes are held against the labels of the stored sheet layout.
    bool matchLabels() const;
    // Whether each code found gets its margin under print damage, for the saved report.
    bool measureMargins() const;

private:
    void addFolder();
    void addFiles();
    void addPath(const QString& path);
    void updateButtons();

    QListWidget* m_paths = nullptr;
    QSpinBox* m_dpi = nullptr;
    QCheckBox* m_matchLabels = nullptr;
    QCheckBox* m_measureMargins = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace check

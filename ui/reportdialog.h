// A small dialog that lists what went wrong (the entries an export skipped, a photo that was not
// saved), one line each, and closes with OK.
#pragma once

#include <QDialog>
#include <QStringList>

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const QString& title, const QString& heading, const QStringList& lines, const QString& okText,
                 QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainWindow_;
};

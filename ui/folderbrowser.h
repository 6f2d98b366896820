// The folder entry control: a one-line text box with a narrow folder button at its right end. Every
// change of the text is reported as Change; the button (or Alt+Down) opens the folder picker.
#pragma once

#include <functional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    // Opens the folder picker titled title over owner at the folder start; returns the chosen folder or
    // an empty text.
    using Picker = std::function<QString(QWidget* owner, const QString& title, const QString& start)>;

    explicit FolderBrowser(QWidget* parent = nullptr);

    // The picker's title: the caption table's "Select Folder" text, set by the host.
    void setPickerTitle(const QString& title) { pickerTitle_ = title; }
    QString pickerTitle() const { return pickerTitle_; }
    // Where the picker opens: the folder in the text box when it exists, else the fallback's folder when
    // that exists, else the home folder.
    QString startFolder() const;
    void setFallbackFolder(std::function<QString()> fallback) { fallback_ = std::move(fallback); }
    // Names for screen readers: the text box's and the browse button's.
    void setAccessibleNames(const QString& field, const QString& button);
    // Replaces the system picker (tests); an empty function restores it.
    void setPicker(Picker picker) { picker_ = std::move(picker); }

    // Properties, all kept by the text box.
    QColor BackColor() const;
    void setBackColor(const QColor& c);
    QColor ForeColor() const;
    void setForeColor(const QColor& c);
    bool Enabled() const;
    void setEnabledProperty(bool on);
    QFont Font() const;
    void setFontProperty(const QFont& f);
    bool Locked() const;
    void setLocked(bool on);
    int SelLength() const;
    void setSelLength(int length);
    int SelStart() const;
    void setSelStart(int start);
    QString SelText() const;
    void setSelText(const QString& text);
    QString Text() const;
    void setText(const QString& text);
    void Refresh();

    QLineEdit* txtFolder() const { return txtFolder_; }
    QToolButton* cmdBrowse() const { return cmdBrowse_; }

    // The system picker: folders only, starting at start.
    static QString browseForFolder(QWidget* owner, const QString& title, const QString& start);

signals:
    void Change();
    // A property was set through its setter.
    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browseClicked();
    bool isAltDown(const QKeyEvent* event) const;

    QLineEdit* txtFolder_;
    QToolButton* cmdBrowse_;
    QString pickerTitle_ = QStringLiteral("Select Folder");
    Picker picker_;
    std::function<QString()> fallback_;
};

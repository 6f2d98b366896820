// What the four panels of the main window share. A panel owns its controls, places them, captions them
// from the language table and handles their signals; it tells the window what happened through its own
// signals and the session model, and never touches another panel's controls.
//
// The controls of every panel lie on one surface, the window's inside, so that the window's layout
// (hoofdscherm_layout) keeps placing them all in one set of twip coordinates; each panel takes the
// rectangles of its own controls from it.
#pragma once

#include <map>
#include <string>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "session/declararties.h"
#include "ui/hoofdscherm_layout.h"
#include "ui/longwork.h"

class QColor;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

class Panel : public QObject {
    Q_OBJECT
public:
    Panel(kavelora::Declararties& state, QWidget* surface);

    // Puts the panel's controls at their rectangles of the window's layout.
    virtual void place(const kavelora::ControlRects& rects, double twipsPerPixel);
    // Captions, tool tips and accessible names from the language table.
    virtual void applyLanguage() = 0;
    // The controls that take the keyboard, in the order Tab visits them.
    virtual QList<QWidget*> tabOrder() const = 0;

    // The panel's control of that design name, or null.
    QWidget* control(const std::string& name) const;

signals:
    // How an operation of the panel ended, for the grey strip at the window's bottom.
    void statusMessage(const QString& message);

protected:
    QString text(int index) const;
    // The progress dialog's texts for long work: label and count are language-table numbers (0: none).
    longwork::Texts longWorkTexts(int label, int count) const;
    // A report over the main window, closed with OK.
    void showReport(const QString& title, const QString& heading, const QStringList& lines) const;
    // The main window, for the dialogs the panel opens over it.
    QWidget* window() const;

    // Controls made on the surface, each known by its design name.
    template <typename T>
    T* add(const char* name, T* control) {
        adopt(name, control);
        return control;
    }
    QLabel* addLabel(const char* name, const QString& caption);
    QLabel* addTitle(const char* name, const QString& caption);
    QPushButton* addButton(const char* name, const QString& caption);
    QToolButton* addPictureButton(const char* name);
    // A coloured panel rectangle, beneath every other control.
    QWidget* addShape(const char* name, const QColor& colour);
    // Labels are named by what they show, buttons by their caption.
    void nameByCaptions();

    kavelora::Declararties& state_;
    QWidget* surface_;

private:
    void adopt(const char* name, QWidget* control);
    std::map<std::string, QWidget*> controls_;
};

// A path's native bytes as a text, and back.
QString fromBytes(const std::string& bytes);
std::string toBytes(const QString& text);

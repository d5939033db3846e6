#pragma once

#include "engine/SettingsRecord.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSlider;
class QWidget;

namespace mainwindow {

// The key of a record that a form's control shows, by the control's name; a control that shows
// none is a fault.
const engine::SettingKey& keyShownBy(const engine::SettingsRecord& record, const QWidget& control);

// Makes a form a view of its settings record: show() puts the record's values into the controls,
// in the record's key order, and every change of a control is written back to the record at once.
class RecordBinding : public QObject {
    Q_OBJECT
public:
    explicit RecordBinding(engine::SettingsRecord& record, QObject* parent = nullptr);

    void bind(const QString& key, QLineEdit* box);
    // A check box.
    void bind(const QString& key, QAbstractButton* box);
    void bind(const QString& key, QSlider* slider);
    // A list: its index for a list-index key, else its text.
    void bind(const QString& key, QComboBox* box);
    // Any other view: how to show a value, and the change to hear.
    template <typename Sender, typename Signal>
    void bind(const QString& key, std::function<void(const QString&)> show,
              std::function<QString()> read, Sender* sender, Signal changed) {
        add(key, std::move(show));
        connect(sender, changed, this,
                [this, key, read = std::move(read)] { record_.setValue(key, read()); });
    }

    // Binds each key not bound yet to the control of the form that its key table names; a named
    // control the form lacks is a fault.
    void bindControls(QWidget& form);

    void show();
    void show(const QString& key);

private:
    void add(const QString& key, std::function<void(const QString&)> show);
    bool bound(const QString& key) const;

    struct View {
        QString key;
        std::function<void(const QString&)> show;
    };
    engine::SettingsRecord& record_;
    std::vector<View> views_;
};

} // namespace mainwindow

#include "mainwindow/RecordBinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <stdexcept>

namespace mainwindow {

const engine::SettingKey& keyShownBy(const engine::SettingsRecord& record, const QWidget& control) {
    if (const engine::SettingKey* key = record.keyShownBy(control.objectName()))
        return *key;
    throw std::logic_error("the control " + control.objectName().toStdString() + " shows no key");
}

RecordBinding::RecordBinding(engine::SettingsRecord& record, QObject* parent)
    : QObject(parent), record_(record) {}

void RecordBinding::add(const QString& key, std::function<void(const QString&)> show) {
    (void)record_.keyOf(key); // a key the record does not have is a fault here, not at a save
    views_.push_back({key, std::move(show)});
}

void RecordBinding::bind(const QString& key, QLineEdit* box) {
    add(key, [box](const QString& value) { box->setText(value); });
    connect(box, &QLineEdit::textChanged, this,
            [this, key](const QString& text) { record_.setValue(key, text); });
}

void RecordBinding::bind(const QString& key, QAbstractButton* box) {
    add(key, [this, key, box](const QString&) { box->setChecked(record_.checked(key)); });
    connect(box, &QAbstractButton::toggled, this,
            [this, key](bool on) { record_.setChecked(key, on); });
}

void RecordBinding::bind(const QString& key, QSlider* slider) {
    add(key, [this, key, slider](const QString&) { slider->setValue(record_.number(key)); });
    connect(slider, &QSlider::valueChanged, this,
            [this, key](int value) { record_.setValue(key, QString::number(value)); });
}

void RecordBinding::bind(const QString& key, QComboBox* box) {
    if (record_.keyOf(key).type == engine::SettingType::ListIndex) {
        add(key, [this, key, box](const QString&) {
            const std::int32_t index = record_.number(key);
            if (index >= 0 && index < box->count())
                box->setCurrentIndex(index);
        });
        connect(box, &QComboBox::currentIndexChanged, this, [this, key, box](int index) {
            // A list that has not been filled yet keeps the stored choice.
            if (box->count() > 0)
                record_.setValue(key, QString::number(index));
        });
        return;
    }
    add(key, [box](const QString& value) { box->setEditText(value); });
    connect(box, &QComboBox::currentTextChanged, this,
            [this, key](const QString& text) { record_.setValue(key, text); });
}

void RecordBinding::bindControls(QWidget& form) {
    for (const engine::SettingKey& key : record_.keys()) {
        if (key.control.isEmpty() || bound(key.key))
            continue;
        auto* control = form.findChild<QWidget*>(key.control);
        if (auto* box = qobject_cast<QLineEdit*>(control))
            bind(key.key, box);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            bind(key.key, list);
        else if (auto* slider = qobject_cast<QSlider*>(control))
            bind(key.key, slider);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            bind(key.key, button);
        else
            throw std::logic_error("no control " + key.control.toStdString() + " for the key " +
                                   key.key.toStdString());
    }
}

bool RecordBinding::bound(const QString& key) const {
    for (const View& view : views_)
        if (view.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void RecordBinding::show() {
    for (const engine::SettingKey& key : record_.keys())
        show(key.key);
}

void RecordBinding::show(const QString& key) {
    for (const View& view : views_)
        if (view.key.compare(key, Qt::CaseInsensitive) == 0)
            view.show(record_.value(key));
}

} // namespace mainwindow

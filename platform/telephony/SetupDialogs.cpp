#include "platform/telephony/SetupDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace platform::telephony {

namespace {

// Fields are wide enough for a device named by id, and so the dialog for its title.
const QString WidestField = QStringLiteral("/dev/serial/by-id/usb-Voice_Modem_Maker-if00");

QLineEdit* addField(QFormLayout& form, const QString& label, const char* name) {
    auto* edit = new QLineEdit(form.parentWidget());
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(WidestField));
    form.addRow(label, edit);
    return edit;
}

QDialogButtonBox* addButtons(QDialog& dialog, QVBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return buttons;
}

class LocationsDialog : public QDialog {
public:
    LocationsDialog(QWidget* owner, std::vector<DialingLocation> list, std::uint32_t currentID)
        : QDialog(owner), list_(std::move(list)) {
        setWindowTitle(QStringLiteral("Dialing Locations"));
        auto* layout = new QVBoxLayout(this);
        auto* chooser = new QHBoxLayout;
        choice_ = new QComboBox(this);
        choice_->setObjectName(QStringLiteral("location"));
        auto* add = new QPushButton(QStringLiteral("&New"), this);
        add->setObjectName(QStringLiteral("newLocation"));
        chooser->addWidget(choice_, 1);
        chooser->addWidget(add);
        layout->addLayout(chooser);
        auto* fields = new QWidget(this);
        auto* form = new QFormLayout(fields);
        name_ = addField(*form, QStringLiteral("&Name:"), "name");
        area_ = addField(*form, QStringLiteral("&Area code:"), "areaCode");
        country_ = addField(*form, QStringLiteral("&Country code:"), "countryCode");
        outside_ = addField(*form, QStringLiteral("&Outside line access:"), "outsideAccess");
        layout->addWidget(fields);
        addButtons(*this, *layout);

        for (const DialingLocation& l : list_)
            choice_->addItem(QString::fromLatin1(l.name));
        const auto current =
            std::find_if(list_.begin(), list_.end(), [&](const DialingLocation& l) {
                return l.permanentLocationID == currentID;
            });
        shown_ = current == list_.end() ? 0 : static_cast<int>(current - list_.begin());
        choice_->setCurrentIndex(shown_);
        showLocation(shown_);
        connect(choice_, &QComboBox::currentIndexChanged, this, [this](int index) {
            keep();
            showLocation(index);
        });
        connect(add, &QPushButton::clicked, this, [this] { addLocation(); });
    }

    std::vector<DialingLocation> list() {
        keep();
        return list_;
    }
    std::uint32_t currentID() const {
        return shown_ >= 0 && shown_ < static_cast<int>(list_.size())
                   ? list_[static_cast<std::size_t>(shown_)].permanentLocationID
                   : 0;
    }

private:
    void showLocation(int index) {
        shown_ = index;
        const bool valid = index >= 0 && index < static_cast<int>(list_.size());
        const DialingLocation none;
        const DialingLocation& l = valid ? list_[static_cast<std::size_t>(index)] : none;
        name_->setText(QString::fromLatin1(l.name));
        area_->setText(QString::fromLatin1(l.cityCode));
        country_->setText(QString::fromLatin1(l.countryCode));
        outside_->setText(QString::fromLatin1(l.outsideAccess));
    }
    // The fields go back into the location they show.
    void keep() {
        if (shown_ < 0 || shown_ >= static_cast<int>(list_.size()))
            return;
        DialingLocation& l = list_[static_cast<std::size_t>(shown_)];
        l.name = name_->text().trimmed().toLatin1();
        l.cityCode = area_->text().trimmed().toLatin1();
        l.countryCode = country_->text().trimmed().toLatin1();
        l.outsideAccess = outside_->text().trimmed().toLatin1();
        l.nameTerminated = true;
        choice_->setItemText(shown_, QString::fromLatin1(l.name));
    }
    void addLocation() {
        keep();
        std::uint32_t id = 0;
        for (const DialingLocation& l : list_)
            id = std::max(id, l.permanentLocationID + 1);
        DialingLocation fresh;
        fresh.permanentLocationID = id;
        fresh.name = "New Location";
        fresh.countryCode = country_->text().trimmed().toLatin1();
        list_.push_back(fresh);
        choice_->addItem(QString::fromLatin1(fresh.name));
        choice_->setCurrentIndex(static_cast<int>(list_.size()) - 1);
    }

    std::vector<DialingLocation> list_;
    int shown_ = 0;
    QComboBox* choice_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* area_ = nullptr;
    QLineEdit* country_ = nullptr;
    QLineEdit* outside_ = nullptr;
};

} // namespace

QWidget* ownerWidget(std::uintptr_t window) {
    return window == 0 ? nullptr : QWidget::find(static_cast<WId>(window));
}

bool editModemSetup(QWidget* owner, ModemSetup& setup) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Modem Configuration"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fields = new QWidget(&dialog);
    auto* form = new QFormLayout(fields);
    QLineEdit* device = addField(*form, QStringLiteral("&Device:"), "device");
    QLineEdit* name = addField(*form, QStringLiteral("&Name:"), "name");
    layout->addWidget(fields);
    QDialogButtonBox* buttons = addButtons(dialog, *layout);
    device->setText(setup.device);
    name->setText(setup.name);
    // A modem needs its device.
    const auto check = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!device->text().trimmed().isEmpty());
    };
    QObject::connect(device, &QLineEdit::textChanged, &dialog, check);
    check();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setup.device = device->text().trimmed();
    setup.name = name->text().trimmed();
    if (setup.name.isEmpty())
        setup.name = setup.device;
    return true;
}

bool editDialingLocations(QWidget* owner, std::vector<DialingLocation>& list,
                          std::uint32_t& currentID) {
    LocationsDialog dialog(owner, list, currentID);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    list = dialog.list();
    currentID = dialog.currentID();
    return true;
}

} // namespace platform::telephony

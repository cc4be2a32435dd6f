#pragma once
// The our-forms tab: the generic templates downloaded from the service,
// the preview of the chosen one and, in developer mode, the mask list that
// outlines on the template what a form mask keeps. UI thread only.

#include "sheets/forms_tab.h"

#include <QObject>
#include <QRect>

#include <filesystem>
#include <functional>

class QComboBox;

namespace zembrik {

struct GenericFormVectors;
struct ListRegistry;

struct OurFormsTabHost {
    QWidget* page = nullptr;
    SheetChoice* choice = nullptr; // the main window's
    std::filesystem::path ourFormsFolder;
    const GenericFormVectors* forms = nullptr; // the downloaded list
    const ListRegistry* lists = nullptr;       // the form masks
    std::function<QRect()> clientRect;
    bool developerMode = false;
};

class OurFormsTab : public QObject {
    Q_OBJECT
public:
    OurFormsTab(const OurFormsTabHost& host, QObject* parent = nullptr);

    void OurFormSelectChange();
    void OurMaskSelectChange();

    QComboBox* OurFormSelect = nullptr;
    QComboBox* OurMaskSelect = nullptr; // "--", then mask numbers
    SheetPreview* OurFormImagePreview = nullptr;

private:
    // The template the select names (position 0 when its text is no
    // downloaded name) into the preview; false without a downloaded list.
    bool LoadNamedTemplate();
    OurFormsTabHost host_;
};

} // namespace zembrik

/*
 * An action that asks the platform's photo library service for a picture. Whether the service
 * exists is checked once, in Loaded. Execute builds a query from the size and option fields and
 * hands it to the service along with the triggering control. The query's callbacks forward the
 * service's answer to this action's handlers.
 */
#include "TTakePhotoFromLibraryAction.h"

#include "TPhotoLibraryService.h"
#include "TPlatformServices.h"
#include "framework/window/TApplication.h"
#include "framework/window/TControl.h"

TTakePhotoFromLibraryAction::TTakePhotoFromLibraryAction(TComponent* owner) : TAction(owner) {
    SetCaption(QStringLiteral("Photo Library"));
}

void TTakePhotoFromLibraryAction::SetHideIfUnsupportedInterface(bool hide) {
    if (hide == hideIfUnsupported_) return;
    hideIfUnsupported_ = hide;
    Refresh();
}

bool TTakePhotoFromLibraryAction::Available() const {
    // True until Loaded has checked. After that it is false only when there is no service and
    // hiding is asked for.
    return supported_ || !checked_ || !hideIfUnsupported_;
}

void TTakePhotoFromLibraryAction::Loaded() {
    TAction::Loaded();
    supported_ = TPlatformServices::PhotoLibrary() != nullptr;
    checked_ = true;
    Refresh();
}

TParamsPhotoQuery TTakePhotoFromLibraryAction::Query() const {
    TParamsPhotoQuery query;
    query.RequiredResolution = QSize(maxWidth_, maxHeight_);
    query.Editable = editable_;
    query.NeedSaveToAlbum = needSaveToAlbum_;
    // The answer comes from the platform's own event handling.
    query.OnDidFinishTaking = [self = std::weak_ptr(self_)](TBitmap* image) {
        const auto alive = self.lock();
        if (!alive) return;
        TTakePhotoFromLibraryAction* action = *alive;
        Application->Guard([&] {
            if (action->OnDidFinishTaking) action->OnDidFinishTaking(image);
        });
    };
    query.OnDidCancelTaking = [self = std::weak_ptr(self_)] {
        const auto alive = self.lock();
        if (!alive) return;
        TTakePhotoFromLibraryAction* action = *alive;
        Application->Guard([&] {
            if (action->OnDidCancelTaking) action->OnDidCancelTaking(action);
        });
    };
    return query;
}

bool TTakePhotoFromLibraryAction::Execute() {
    // Both the enabled state and the support found in Loaded are required, and the service is
    // looked up again because it may be absent.
    if (!Enabled() || !supported_) return false;
    TPhotoLibraryService* service = TPlatformServices::PhotoLibrary();
    if (!service) return false;
    // The component that isn't a TControl reaches the service as null.
    service->TakeImageFromLibrary(dynamic_cast<TControl*>(ActionComponent()), Query());
    return true;
}

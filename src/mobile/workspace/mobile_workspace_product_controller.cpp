#include "mobile/workspace/mobile_workspace_product_controller.h"

#include "brevian/brevian_controller.h"
#include "brevian/brevian_gateway.h"
#include "device_setup/login/device_identity.h"
#include "dovrel/dovrel_controller.h"
#include "dovrel/dovrel_rpc.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

namespace {

constexpr std::chrono::milliseconds kMobileProductRequestLimit{6000};

bool isMobileProductFamily(const QString &normalizedType, const QString &family)
{
    return normalizedType == family || normalizedType.startsWith(family + u'_');
}

} // namespace

ProductController *makeMobileWorkspaceProductController(const MobileConnectedDevice &device, QObject *parent)
{
    const QString type = normalizeDeviceProductType(device.device.productType);
    // The address the device was found at, as found: the robot's own services listen there.
    const QString host = device.device.address.toString();
    if (isMobileProductFamily(type, QStringLiteral("BREVIAN"))) {
        auto *http = new QNetworkAccessManager();
        // The arm starts polling its gateway at once.
        return new BrevianController(BrevianGateway(brevianGatewayBaseUri(host), http, kMobileProductRequestLimit),
                                     http, parent);
    }
    if (isMobileProductFamily(type, QStringLiteral("DOVREL")))
        return new DovrelController(
            std::make_unique<DovrelRpc>(host, DovrelRpc::kDefaultPort, kMobileProductRequestLimit), parent);
    return nullptr;
}

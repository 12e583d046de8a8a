#include "mobile/workspace/mobile_workspace_product_controller.h"

#include "products/product_controller.h"

// No family has its controls on the phone yet.
ProductController *makeMobileWorkspaceProductController(const MobileConnectedDevice &, QObject *)
{
    return nullptr;
}

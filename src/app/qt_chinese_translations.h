#pragma once

// Makes Qt's own texts (the buttons and labels of its file picker and other dialogs)
// read Chinese, the product's language, whatever the process's locale: the Chinese
// catalogs Qt ships (qtbase, qtdeclarative), and the product's own words for the few
// labels of Qt Quick's file picker that Qt 6.4 has no Chinese for. Installed once on
// the application; later calls do nothing. Whether the catalogs were found.
bool installQtChineseTranslations();

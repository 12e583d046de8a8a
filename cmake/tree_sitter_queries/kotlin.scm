; The package's queries leave the package keyword plain.
(package_header "package" @keyword)

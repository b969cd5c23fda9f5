// Puts a test certificate authority into the machine's "Root" store of the
// Wine prefix for the length of a scenario, and takes it out again.
//
//   trust_store add CERT_FILE
//   trust_store remove CERT_FILE
//   trust_store has CERT_FILE
//
// CERT_FILE holds the certificate in DER form. Exit code 0 when done
// (removing one that is not there is done too) or, for "has", when the
// store holds it; 3 when it does not; 1 when the store or the certificate
// could not be used; 2 for a bad command line.
#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> ReadWhole(const char* path) {
    std::vector<BYTE> bytes;
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    const DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE && size > 0) {
        bytes.resize(size);
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
    }
    CloseHandle(file);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const bool add = std::strcmp(argv[1], "add") == 0;
    const bool has = std::strcmp(argv[1], "has") == 0;
    if (!add && !has && std::strcmp(argv[1], "remove") != 0) return 2;
    const std::vector<BYTE> der = ReadWhole(argv[2]);
    if (der.empty()) return 1;
    const HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0,
                                           CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    if (!store) return 1;
    int code = 1;
    if (add) {
        if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                             DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                             nullptr))
            code = 0;
    } else {
        const PCCERT_CONTEXT wanted =
            CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), DWORD(der.size()));
        if (wanted) {
            code = 0;
            // Deleting frees the found context; asking only does not.
            const PCCERT_CONTEXT found = CertFindCertificateInStore(
                store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr);
            if (has)
                code = found ? 0 : 3;
            else if (found && !CertDeleteCertificateFromStore(found))
                code = 1;
            if (has && found) CertFreeCertificateContext(found);
            CertFreeCertificateContext(wanted);
        }
    }
    CertCloseStore(store, 0);
    return code;
}

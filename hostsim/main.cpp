// hostsim.exe: not written yet.
int main() {
    return 0;
}

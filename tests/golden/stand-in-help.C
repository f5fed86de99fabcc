Usage: PAUSE [--help | /? | --version]
Wait for one key press, as the pause command of the Windows
console does. Other arguments are ignored.

  --help, /?  show this help and exit
  --version   show the version and exit
